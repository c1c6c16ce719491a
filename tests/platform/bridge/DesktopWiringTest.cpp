// The desktop program's wiring, end to end: stand-ins and platform side first, start-up messages
// before the launch call, then the services as the application object installs them.
#include "BridgeTestSupport.h"

#include "platform/bridge/JavaSide.h"
#include "platform/sdk/SdkStandIns.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvFirebase.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvNet.h"
#include "kvlib/core/kvNotifications.h"
#include "kvlib/core/kvShare.h"

#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

namespace {

using platform::JavaSide;

// Supplies just the names the framework asks for, so the rest of what runs is the framework's own
// code.
class WiredGame : public kvGame {
  public:
    WiredGame() : kvGame(nullptr) {}
    std::string GetAndroidPackage() override { return "com.example.wired"; }
    std::string GetGameShortName() override { return "wrd"; }
    std::string GetGameNameLocId() override { return "name"; }
    // The framework's own Init installs the platform services and runs the notification countdown.
};

class DesktopWiring : public ::testing::Test {
  protected:
    // The order is the point: both platform sides are installed before the game exists, and the
    // start-up messages go out before the launch call, so that the version is already there when
    // analytics starts.
    void SetUp() override {
        engine::FileUtils::getInstance()->setWritablePath(save.path);
        kvAnalytics::PROPERTIES = {"ads_config", "instant"};
        sdks.install();
        java.install();
        game = std::make_unique<WiredGame>();
        java.sendStartupMessages();
        game->applicationDidFinishLaunching();
    }
    // The game is ended and the director reset while the game object still exists. The directory
    // is a member and outlasts this method, so files can still be written here.
    void TearDown() override {
        game->Quit();
        game->Term();
        engine::Director::getInstance()->reset();
        game.reset();
        kvAnalytics::PROPERTIES.clear();
        engine::FileUtils::reset();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine::Director::getInstance()->mainLoop(1.0f / 60);
    }
    std::vector<std::string> FirebaseEventNames() {
        std::vector<std::string> names;
        for (const auto& event : sdks.firebaseAnalytics().events())
            names.push_back(event.name);
        return names;
    }
    JavaSide::Options Options() {
        JavaSide::Options options;
        options.saveDir = save.path;
        options.cacheDir = save.path + "cache/";
        options.versionName = "5.0.2";
        return options;
    }

    BridgeStatics statics;
    BridgeTempDir save;
    engine::LogCapture logs;
    platform::SdkStandIns sdks{{save.path}};
    JavaSide java{Options(), &sdks.facebook()};
    std::unique_ptr<WiredGame> game;
};

TEST_F(DesktopWiring, TheVersionSentAtStartIsTheAnalyticsBuild) {
    // The version travels from the options through a start-up message into the statics, and from
    // there to analytics at launch.
    EXPECT_EQ(sdks.gameAnalytics().build(), "5.0.2");
    EXPECT_TRUE(sdks.gameAnalytics().initialized());
    EXPECT_TRUE(sdks.firebaseAnalytics().initialized());
    EXPECT_EQ(kvGame::_cache_dir, save.path + "cache/");
}

TEST_F(DesktopWiring, APermissionRequestComesBackThroughTheFrames) {
    std::string token;
    kvNotifications::Get()->AskPermissions([&](const std::string& t) { token = t; });
    // The answer is posted rather than given inside the request, so a frame has to run before the
    // callback sees the token.
    Frames(1);
    EXPECT_EQ(token, JavaSide::DEFAULT_TOKEN);
    EXPECT_EQ(FirebaseEventNames(),
              (std::vector<std::string>{"notification_ask", "notification_registered"}));
}

TEST_F(DesktopWiring, ANotificationOriginIsReportedAboutThreeSecondsLater) {
    java.post("notificationorigin", "daily_reminder");
    // 179 frames are about 2.98 seconds, just short of the delay. The three frames after that
    // reach about 3.03, which leaves room for rounding in the summed steps.
    Frames(60 * 3 - 1);
    EXPECT_TRUE(FirebaseEventNames().empty());
    Frames(3);
    ASSERT_EQ(FirebaseEventNames(), std::vector<std::string>{"notification_origin"});
    EXPECT_EQ(sdks.firebaseAnalytics().events()[0].params,
              (std::vector<kvAnalyticsParam>{{"origin", "daily_reminder"}}));
    // Four more seconds show that the countdown fires once and does not start again.
    Frames(240);
    EXPECT_EQ(FirebaseEventNames().size(), 1u);
}

TEST_F(DesktopWiring, ProgressionReachesAllThreeFiles) {
    // The first text is the kind of progression; the other two are joined with a colon, so "0" and
    // "3" become "0:3" in the Firebase and Facebook lines.
    kvAnalytics::Get()->AddProgressionEvent(kvAnalytics::PE_COMPLETE, "level", "0", "3", 12);
    kvAnalytics::Get()->AddEvent(kvAnalytics::EventTutorialComplete);
    std::string firebase = ReadFile(save.path + platform::SdkStandIns::FIREBASE_FILE);
    std::string ga = ReadFile(save.path + platform::SdkStandIns::GAMEANALYTICS_FILE);
    std::string facebook = ReadFile(save.path + platform::SdkStandIns::FACEBOOK_FILE);
    EXPECT_NE(firebase.find(R"("name":"level_end","params":{"level_name":"0:3","success":1)"),
              std::string::npos);
    EXPECT_NE(ga.find(R"("status":"complete","progression01":"level")"), std::string::npos);
    EXPECT_NE(facebook.find(R"({"event":"complete_level","value":"0:3"})"), std::string::npos);
    // An event without a value is still written with an empty one, so the lines keep the same
    // fields.
    EXPECT_NE(facebook.find(R"({"event":"complete_tuto","value":""})"), std::string::npos);
    EXPECT_TRUE(sdks.gameAnalytics().flags().empty());
}

} // namespace

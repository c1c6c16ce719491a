#include "BridgeTestSupport.h"

#include "platform/bridge/DesktopPaths.h"
#include "platform/bridge/JavaSide.h"
#include "platform/sdk/FacebookStandIn.h"
#include "platform/sdk/JsonLines.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvFacebook.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvNotifications.h"
#include "kvlib/core/kvTest.h"
#include "kvlib/text/kvLanguages.h"
#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using platform::JavaSide;
using Message = JavaSide::Message;
using Messages = std::vector<Message>;

// Draining the queue is the part of a frame that matters here: posted messages are delivered in
// this call, on the calling thread.
void NextFrame() {
    engine::MainThreadQueue::getInstance().drain();
}

class Bridge : public ::testing::Test {
  protected:
    JavaSide::Options Options() {
        JavaSide::Options options;
        options.saveDir = save.path;
        options.cacheDir = save.path + "cache/";
        options.versionName = "3.0.1";
        return options;
    }

    // First in, last out: the statics are reset after the directory and any bridge of a derived
    // fixture are gone, so the final drain runs without them.
    BridgeStatics statics;
    BridgeTempDir save;
    engine::LogCapture logs;
};

// --- Start-up

TEST_F(Bridge, StartUpMessagesReachTheStatics) {
    JavaSide java(Options());
    java.sendStartupMessages();
    EXPECT_EQ(kvGame::_cache_dir, save.path + "cache/");
    EXPECT_EQ(kvGame::_version_name, "3.0.1");
    EXPECT_FALSE(kvGame::_googleplay_instant);
    // The whole list is compared, so it also shows the order and that a normal start says nothing
    // about being an instant app.
    EXPECT_EQ(java.delivered(),
              (Messages{{"cachedir", {save.path + "cache/"}}, {"version_name", {"3.0.1"}}}));
}

TEST_F(Bridge, AnInstantAppIsToldSoAndANormalOneIsNotToldOtherwise) {
    JavaSide::Options options = Options();
    options.instant = true;
    // A temporary bridge that is never installed is enough, as sending to the library needs no
    // installation.
    JavaSide(options).sendStartupMessages();
    EXPECT_TRUE(kvGame::_googleplay_instant);

    // No "0" is sent, which would clear a flag set elsewhere.
    JavaSide(Options()).sendStartupMessages();
    EXPECT_TRUE(kvGame::_googleplay_instant);
}

// One combination of the two environment variables and the directory expected from it. An empty
// optional means the variable is not set at all.
struct CacheCase {
    std::string label;
    std::optional<std::string> xdg; // relative to the temp dir when it starts without "/"
    std::optional<std::string> home;
    std::string expected; // relative to the temp dir
};

class CacheDirectory : public Bridge, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(CacheDirectory, FollowsTheUsersSettings) {
    const CacheCase& c = GetParam();
    // Values with a leading slash are moved below the temporary directory, so "/xdg" becomes its
    // subdirectory xdg. A relative, empty or missing value passes unchanged, which lets the
    // relative case reach the code as a truly relative path.
    auto inTemp = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
        if (!v || v->empty() || (*v)[0] != '/') return v;
        return save.path + v->substr(1);
    };
    // Both variables are set, or removed, for the whole test, so the settings of the person
    // running it have no influence.
    ScopedEnv xdg("XDG_CACHE_HOME", inTemp(c.xdg));
    ScopedEnv home("HOME", inTemp(c.home));
    // The argument is the data directory to fall back on; with neither variable set, the result is
    // its cache subdirectory.
    std::string dir = platform::DesktopPaths::cacheDir(save.path + "data/");
    EXPECT_EQ(dir, save.path + c.expected);
    // The call creates the directory as well as naming it, parents included, since nothing below
    // the temporary directory exists before.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

// An absolute XDG_CACHE_HOME wins over HOME, with or without a slash at its end, and a relative
// one is passed over in favour of HOME. HOME gets .cache/ added, and both get quarn/.
INSTANTIATE_TEST_SUITE_P(Settings, CacheDirectory,
                         ::testing::Values(CacheCase{"Xdg", "/xdg", "/home", "xdg/quarn/"},
                                           CacheCase{"XdgWithSlash", "/xdg/", "/home", "xdg/quarn/"},
                                           CacheCase{"RelativeXdgIsIgnored", "xdg", "/home",
                                                     "home/.cache/quarn/"},
                                           CacheCase{"HomeOnly", std::nullopt, "/home", "home/.cache/quarn/"},
                                           CacheCase{"Neither", std::nullopt, std::nullopt, "data/cache/"}),
                         [](const auto& test) { return test.param.label; });

class DesktopVersion : public Bridge {
  protected:
    // The resource root starts as an empty directory, so the first lookup finds no version file.
    // The root is global and has to be reset afterwards.
    void SetUp() override { engine::FileUtils::getInstance()->setResourceRoot(save.path); }
    void TearDown() override { engine::FileUtils::reset(); }
};

TEST_F(DesktopVersion, ComesFromTheDataFileWhenThereIsOne) {
    EXPECT_EQ(platform::DesktopPaths::versionName(), platform::DesktopPaths::projectVersion());
    // A missing file is a normal case on the desktop, so it must not leave a complaint in the log.
    EXPECT_FALSE(logs.contains("not found"));
    // Only the first line counts, and the space at its end is trimmed: "1.7.3 " becomes "1.7.3".
    WriteFile(save.path + "version", "1.7.3 \nbuilt today\n");
    EXPECT_EQ(platform::DesktopPaths::versionName(), "1.7.3");
}

TEST_F(Bridge, DesktopOptionsReadTheCommandLineAndTheWritableDirectory) {
    ScopedEnv xdg("XDG_CACHE_HOME", save.path + "xdg");
    // forDesktop takes the save directory from this global setting, so it has to be set before the
    // calls. The options hold their own values, which is why the reset can come before the checks.
    engine::FileUtils::getInstance()->setWritablePath(save.path);
    JavaSide::Options instant = JavaSide::Options::forDesktop("-r400x800 -instant");
    JavaSide::Options normal = JavaSide::Options::forDesktop("-r400x800");
    engine::FileUtils::reset();
    EXPECT_TRUE(instant.instant);
    EXPECT_FALSE(normal.instant);
    EXPECT_EQ(normal.saveDir, save.path);
    EXPECT_EQ(normal.cacheDir, save.path + "xdg/quarn/");
    // The version depends on the build and on data files, so the test asks only that there is one.
    EXPECT_FALSE(normal.versionName.empty());
    EXPECT_EQ(normal.registrationToken, std::optional<std::string>(JavaSide::DEFAULT_TOKEN));
}

// --- Outgoing messages

class InstalledBridge : public Bridge {
  protected:
    // The bridge belongs to the fixture and is destroyed before the directory it writes to, which
    // is in the base class.
    void SetUp() override { java.install(); }
    JavaSide java{Options()};
};

TEST_F(InstalledBridge, RecordsWhatTheLibrarySends) {
    kvGame::CallToPlatform("ad_muted", "on");
    // A name the bridge does not know is recorded like the others and logged, not refused. A
    // single text, as in the call above, is recorded as a list of one.
    kvGame::CallToPlatform("whatever", std::vector<std::string>{"a", "b"});
    EXPECT_EQ(java.sent(), (Messages{{"ad_muted", {"on"}}, {"whatever", {"a", "b"}}}));
    EXPECT_TRUE(logs.contains("platform: ads muted"));
    EXPECT_TRUE(logs.contains("platform: unknown message whatever"));
}

TEST_F(InstalledBridge, AdMutingReachesItsHandler) {
    std::vector<bool> muted;
    java.setAdMutedHandler([&](bool on) { muted.push_back(on); });
    kvGame::CallToPlatform("ad_muted", "on");
    kvGame::CallToPlatform("ad_muted", "off");
    EXPECT_EQ(muted, (std::vector<bool>{true, false}));
}

TEST_F(InstalledBridge, LeavesTheLibraryWhenItGoes) {
    {
        JavaSide other(Options());
        // Installing replaces the fixture's bridge as the host. There is one place for a host and
        // no stack of earlier ones.
        other.install();
        EXPECT_EQ(kvPlatformHost::Get(), &other);
    }
    // When the installed bridge goes, the place becomes empty; the earlier bridge does not come
    // back by itself and has to be installed again.
    EXPECT_EQ(kvPlatformHost::Get(), nullptr);
    java.install();
    EXPECT_EQ(kvPlatformHost::Get(), &java);
}

// --- Notifications

TEST_F(InstalledBridge, NotificationsAreKeptInTheSaveDirectoryUntilCancelled) {
    kvNotifications notifications;
    notifications.Set("daily", 3600, "Your DNA misses you");
    notifications.Set("weekly", 604800, "A new pack");
    // The same id replaces the earlier entry with its delay and text. The log still shows the
    // first request with 3600 seconds, as it keeps what was asked and not what is pending.
    notifications.Set("daily", 7200, "Replaced");
    notifications.Cancel("weekly");

    auto scheduled = java.notifications().scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].id, "daily");
    EXPECT_EQ(scheduled[0].delay, 7200);
    EXPECT_EQ(scheduled[0].text, "Replaced");
    EXPECT_TRUE(logs.contains("notification daily in 3600 s: Your DNA misses you"));
    EXPECT_TRUE(logs.contains("notification weekly cancelled"));

    // A later run finds them.
    JavaSide nextRun(Options());
    auto kept = nextRun.notifications().scheduled();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "Replaced");
    // The due time is stored as a moment and not worked out again from the delay, so a restart
    // does not push the notification back.
    EXPECT_EQ(kept[0].dueUtc, scheduled[0].dueUtc);
    EXPECT_NE(ReadFile(save.path + platform::DesktopNotifications::FILE_NAME).find("Replaced"),
              std::string::npos);
}

TEST_F(Bridge, AnUnreadableNotificationsFileStartsEmpty) {
    // Nested past any limit: once an exception out of the parser at start-up.
    for (const std::string& text :
         {std::string("{not json"), "{\"notifications\": " + std::string(5000, '[')}) {
        // The file must be there before the bridge is built, as it stands for one left by an
        // earlier run. The second text opens 5000 arrays and closes none, which a parser that
        // recurses without a limit might not survive.
        WriteFile(save.path + platform::DesktopNotifications::FILE_NAME, text);
        JavaSide java(Options());
        EXPECT_TRUE(java.notifications().scheduled().empty()) << text.substr(0, 20);
        EXPECT_TRUE(logs.contains("is not readable")) << text.substr(0, 20);
    }
}

TEST_F(InstalledBridge, ANotificationDelayThatIsNoNumberIsLogged) {
    // A delay that cannot be read becomes 0 and the notification is still kept; the log line is
    // what tells of it.
    java.CallFromCPP("notificationset", {"odd", "soon", "text"});
    java.CallFromCPP("notificationset", {"short"}); // missing texts read as empty
    auto scheduled = java.notifications().scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].delay, 0);
    EXPECT_EQ(scheduled[1].text, "");
    EXPECT_TRUE(logs.contains("\"soon\" is not a whole number of seconds"));
}

TEST_F(InstalledBridge, APermissionRequestIsAnsweredAtTheNextFrame) {
    kvNotifications notifications;
    std::vector<std::string> tokens;
    notifications.AskPermissions([&](const std::string& token) { tokens.push_back(token); });
    // Nothing may arrive inside the request itself: the answer goes through the queue like any
    // other message from the platform.
    EXPECT_TRUE(tokens.empty());
    NextFrame();
    EXPECT_EQ(tokens, std::vector<std::string>{JavaSide::DEFAULT_TOKEN});
    EXPECT_EQ(java.delivered().back(), (Message{"notificationregister", {JavaSide::DEFAULT_TOKEN}}));
}

TEST_F(Bridge, APermissionRequestCanGoUnanswered) {
    JavaSide::Options options = Options();
    // Without a token there is nothing to answer with, so the request ends without a callback and
    // without a message, even after a frame.
    options.registrationToken.reset();
    JavaSide java(options);
    java.install();
    kvNotifications notifications;
    bool answered = false;
    notifications.AskPermissions([&](const std::string&) { answered = true; });
    NextFrame();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(java.delivered().empty());
}

// --- Sharing

TEST_F(InstalledBridge, SharingWritesNumberedFilesAndSaysWhere) {
    std::string picture = save.path + "image.png";
    WriteFile(picture, "picture bytes");
    java.CallFromCPP("share", {"First text"});
    // Each share takes the next number, and the copied picture carries the same number as its
    // text, here 0002.
    java.CallFromCPP("share", {"Second text", picture});
    // A picture that cannot be found does not stop the share: the text is written, the number is
    // used and the log reports the failed copy.
    java.CallFromCPP("share", {"Third text", save.path + "missing.png"});

    std::string shared = save.path + platform::DesktopShare::FOLDER;
    EXPECT_EQ(ReadFile(shared + "share_0001.txt"), "First text");
    EXPECT_EQ(ReadFile(shared + "share_0002.txt"), "Second text");
    EXPECT_EQ(ReadFile(shared + "share_0002_image.png"), "picture bytes");
    EXPECT_EQ(ReadFile(shared + "share_0003.txt"), "Third text");
    EXPECT_FALSE(std::filesystem::exists(shared + "share_0003_image.png"));
    EXPECT_TRUE(logs.contains("shared: text in " + shared + "share_0001.txt"));
    EXPECT_TRUE(logs.contains("picture in " + shared + "share_0002_image.png"));
    EXPECT_TRUE(logs.contains("could not be copied"));
}

TEST_F(Bridge, ALaterRunDoesNotOverwriteEarlierShares) {
    // Each call has a share object of its own, so the second cannot know the count from memory and
    // must go by the files in the folder. The empty second argument means there is no picture.
    platform::DesktopShare(save.path).share("old", "");
    platform::DesktopShare::Result result = platform::DesktopShare(save.path).share("new", "");
    EXPECT_EQ(result.textPath, save.path + "shared/share_0002.txt");
    EXPECT_EQ(ReadFile(save.path + "shared/share_0001.txt"), "old");
}

// --- Facebook

TEST_F(Bridge, FacebookEventsGoToTheStandInsFile) {
    // Built before the bridge, which is given a pointer to it, and so destroyed after it.
    platform::FacebookStandIn facebook(std::make_shared<platform::JsonLinesFile>(save.path + "fb.jsonl"));
    JavaSide java(Options(), &facebook);
    java.install();
    kvFacebook relay;
    relay.CompleteLevel("1:4");
    relay.CompleteTutorial();
    // Missing texts are read as empty, which gives the third event with neither name nor value.
    java.CallFromCPP("facebook", {}); // a malformed message is recorded, not fatal
    EXPECT_EQ(facebook.events(), (std::vector<platform::FacebookStandIn::Event>{
                                     {"complete_level", "1:4"}, {"complete_tuto", ""}, {"", ""}}));
    std::string file = ReadFile(save.path + "fb.jsonl");
    // Each event is one line of JSON, so cutting at the first line break leaves exactly the first
    // event.
    EXPECT_EQ(file.substr(0, file.find('\n')), R"({"event":"complete_level","value":"1:4"})");
}

// --- Numbers

struct NumberCase {
    std::optional<int32_t> language; // none: no localisation service
    float value;
    int decimals;
    std::string text;
};

class BridgeNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BridgeNumbers, AreWrittenAsTheLanguageWritesThem) {
    const NumberCase& c = GetParam();
    BridgeTempDir dir;
    // The three values are the save directory, the cache directory and the version name, in the
    // order of the options.
    JavaSide java({dir.path, dir.path, "1"});
    // The flag is shared by the whole program, so its old value is put back before the check,
    // whatever the check finds.
    bool testMode = kvTest::TestMode;
    kvTest::TestMode = true; // no font files needed to choose a language
    // The optional decides whether a localisation service exists at all. Left empty, it gives the
    // case in which the bridge has no language to ask.
    std::optional<kvLoc> loc;
    if (c.language) {
        loc.emplace();
        loc->SetLanguage(*c.language);
    }
    java.install();
    // The format call goes through the installed bridge, so install() has to come first.
    std::string text = kvGame::FormatFromCPP(c.value, c.decimals);
    kvTest::TestMode = testMode;
    EXPECT_EQ(text, c.text);
}

// French writes a comma where English and the case without a service write a point. The decimals
// are padded, as in 1,50, or rounded, as 2.26 to 2.3, and with none asked for there is no
// separator either.
INSTANTIATE_TEST_SUITE_P(Languages, BridgeNumbers,
                         ::testing::Values(NumberCase{kvLanguages::FRENCH, 1.5f, 2, "1,50"},
                                           NumberCase{kvLanguages::ENGLISH, 1.5f, 2, "1.50"},
                                           NumberCase{kvLanguages::FRENCH, 42.0f, 0, "42"},
                                           NumberCase{std::nullopt, 2.26f, 1, "2.3"},
                                           NumberCase{kvLanguages::FRENCH, -0.125f, 3, "-0,125"}));

// --- Messages from the platform

TEST_F(Bridge, PostedMessagesWaitForTheMainThreadsNextFrame) {
    JavaSide java(Options());
    kvNotifications notifications;
    std::vector<std::thread::id> threads;
    // The bridge is not installed, so this request gets no automatic answer, and the token posted
    // below is the one that triggers the callback.
    notifications.AskPermissions([&](const std::string&) { threads.push_back(std::this_thread::get_id()); });
    std::thread platformThread([&] {
        java.post("notificationregister", "from another thread");
        java.post4("log", "Java:four texts", "b", "c", "d");
    });
    // Joining first makes the next check certain: both messages have been posted by then, and
    // still nothing has been delivered.
    platformThread.join();
    EXPECT_TRUE(threads.empty());
    NextFrame();
    // The callback notes the thread it runs on. It must be the one that drains the queue, not the
    // one that posted.
    EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(logs.contains("Java: four texts"));
    // Messages are delivered in the order they were posted, and all four texts of post4 are kept.
    EXPECT_EQ(java.delivered(), (Messages{{"notificationregister", {"from another thread"}},
                                          {"log", {"Java:four texts", "b", "c", "d"}}}));
}

TEST_F(Bridge, APostedMessageOutlivesTheBridge) {
    {
        JavaSide java(Options());
        // Only queued at this point; the bridge is destroyed before the message is delivered, so
        // the queued work must not depend on the bridge still being there.
        java.post("version_name", "9.9");
    }
    NextFrame();
    EXPECT_EQ(kvGame::_version_name, "9.9");
}

} // namespace

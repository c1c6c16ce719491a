/*
 * Runs the notification, Facebook, Firebase, consent and sharing services against a recording host
 * and reporter. A service call becomes a named message in host.sent and, for some calls, an event
 * in analytics.events; tests compare these lists whole, so an extra message fails too. The static
 * kvGame::_googleplay_instant changes behaviour across services: it silences notifications and
 * reduces sharing to text. Sharing a picture also depends on a view, an installed kvGraphics and a
 * writable cache directory, which its fixture prepares.
 */
#include "PlatformTestSupport.h"

#include "kvlib/core/kvConsent.h"
#include "kvlib/core/kvFacebook.h"
#include "kvlib/core/kvFirebase.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvNotifications.h"
#include "kvlib/core/kvShare.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

namespace {

using Messages = std::vector<PlatformMessage>;
using Events = std::vector<RecordingReporter::Event>;

// Services are created inside the tests or in a derived fixture, so they are destroyed while the
// host and the reporter here are still installed.
class PlatformServices : public ::testing::Test {
  protected:
    PlatformStatics statics;
    engine::LogCapture logs;
    RecordingHost host;
    RecordingReporter analytics;
};

// --- Notifications

TEST_F(PlatformServices, NotificationsSendTheirMessages) {
    kvNotifications notifications;
    EXPECT_TRUE(kvNotifications::IsEnabled());
    // The delay travels as text, 86400 as "86400", because message arguments are strings.
    notifications.Set("daily", 86400, "Come back!");
    notifications.Cancel("daily");
    // A null callback is accepted. The message still carries one argument, an empty text, and
    // asking is the one call of the three that reports an event.
    notifications.AskPermissions(nullptr);
    EXPECT_EQ(host.sent, (Messages{{"notificationset", {"daily", "86400", "Come back!"}},
                                   {"notificationcancel", {"daily"}},
                                   {"notificationaskpermissions", {""}}}));
    EXPECT_EQ(analytics.events, (Events{{"notification_ask", "", ""}}));
}

TEST_F(PlatformServices, RegistrationIsReportedThenGivenToTheCallback) {
    kvNotifications notifications;
    std::vector<std::string> order;
    notifications.AskPermissions([&](const std::string& token) {
        // Records how many events exist at the moment the callback runs. Two, the question and the
        // registration, means the report comes before the callback.
        order.push_back("callback:" + token + " after " + std::to_string(analytics.events.size()) +
                        " events");
    });
    notifications.Registered("tok");
    EXPECT_EQ(order, std::vector<std::string>{"callback:tok after 2 events"});
    EXPECT_EQ(analytics.events.back(), (RecordingReporter::Event{"notification_registered", "info", "tok"}));
}

TEST_F(PlatformServices, RegistrationWithoutARequestOnlyReports) {
    kvNotifications notifications;
    // Nobody asked for permission, so there is no callback to run; the token is still reported.
    notifications.Registered("tok");
    EXPECT_EQ(analytics.events, (Events{{"notification_registered", "info", "tok"}}));
}

TEST_F(PlatformServices, AnInstantAppHasNoNotifications) {
    // With the flag set, all four calls below do nothing. Even a token that arrives after a
    // request leaves the callback uncalled.
    kvGame::_googleplay_instant = true;
    kvNotifications notifications;
    bool called = false;
    EXPECT_FALSE(kvNotifications::IsEnabled());
    notifications.Set("a", 1, "t");
    notifications.Cancel("a");
    notifications.AskPermissions([&](const std::string&) { called = true; });
    notifications.Registered("tok");
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_FALSE(called);
}

TEST_F(PlatformServices, SingletonsKeepTheNewestAndSayWhen) {
    kvNotifications first;
    {
        // The newer object replaces the first in Get(), and its destruction leaves nullptr
        // although first is still alive.
        kvNotifications second;
        EXPECT_EQ(kvNotifications::Get(), &second);
    }
    EXPECT_TRUE(logs.contains("already existing singleton"));
    EXPECT_EQ(kvNotifications::Get(), nullptr);

    kvFirebase firebase1;
    kvFirebase firebase2;
    EXPECT_TRUE(logs.contains("already existing kvFirebase singleton"));
    EXPECT_EQ(kvFirebase::Get(), &firebase2);
}

// --- Facebook

TEST_F(PlatformServices, FacebookEventsAreLoggedAndSent) {
    // Each call sends one "facebook" message with the event name first and its value second. An
    // event without a value sends an empty text, so the list still has two entries.
    kvFacebook facebook;
    facebook.CompleteLevel("3:12");
    facebook.AdShow("interstitial");
    facebook.CompleteTutorial();
    EXPECT_EQ(host.sent, (Messages{{"facebook", {"complete_level", "3:12"}},
                                   {"facebook", {"ad_show", "interstitial"}},
                                   {"facebook", {"complete_tuto", ""}}}));
    EXPECT_TRUE(logs.contains("kvFacebook: Call complete_level/3:12"));
    EXPECT_NE(logs.text().find("kvFacebook: Call complete_tuto/\n"), std::string::npos);
}

// --- Firebase application

class CountingFirebaseSDK : public kvFirebaseSDK {
  public:
    // Counts failed attempts as well, and signals failure by returning null.
    std::unique_ptr<kvFirebaseApp> CreateApp() override {
        ++calls;
        return fail ? nullptr : std::make_unique<kvFirebaseApp>();
    }
    bool fail = false;
    int calls = 0;
};

class FirebaseInstall : public PlatformServices {
  protected:
    // The SDK is handed over by address and belongs to the fixture, so it is taken out before it
    // is destroyed.
    void TearDown() override { kvFirebase::SetSDK(nullptr); }
    CountingFirebaseSDK sdk;
};

TEST_F(FirebaseInstall, CreatesTheApplicationOnce) {
    kvFirebase::SetSDK(&sdk);
    kvFirebase firebase;
    // Constructing kvFirebase creates no application yet; Install() does.
    EXPECT_EQ(firebase.GetApp(), nullptr);
    firebase.Install();
    EXPECT_NE(firebase.GetApp(), nullptr);
    EXPECT_EQ(sdk.calls, 1);
}

TEST_F(FirebaseInstall, AFailingSDKLeavesNoApplication) {
    sdk.fail = true;
    kvFirebase::SetSDK(&sdk);
    kvFirebase firebase;
    firebase.Install();
    EXPECT_EQ(firebase.GetApp(), nullptr);
    EXPECT_TRUE(logs.contains("could not be created"));
}

TEST_F(FirebaseInstall, NoSDKLeavesNoApplication) {
    // Calls no SetSDK and so relies on the null that TearDown puts back after the other tests.
    kvFirebase firebase;
    firebase.Install();
    EXPECT_EQ(firebase.GetApp(), nullptr);
    EXPECT_TRUE(logs.contains("no Firebase SDK"));
}

TEST_F(PlatformServices, ConsentAsksNothing) {
    kvConsent::ShowConsentIfNeeded();
    EXPECT_TRUE(host.sent.empty());
}

// --- Sharing

class FixedView : public engine::GLView {
  public:
    // The 40 x 20 size given here is the size the shared picture is expected to have.
    FixedView() : GLView("share", {40, 20}) {}
    bool pollEvents() override { return true; }
    void present(const engine::RenderQueue&, engine::Color4B) override {}
};

class Sharing : public PlatformServices {
  protected:
    void SetUp() override {
        // The view is set first so that a screen exists when graphics.Install() runs.
        engine::Director::getInstance()->setOpenGLView(&view);
        graphics.Install();
        kvGame::_cache_dir = dir.path;
        // Removes what the set-up logged, so the tests see just their own lines.
        logs.clear();
    }
    void TearDown() override {
        // The view is a member about to be destroyed, so the Director must let go of it here.
        // Draining the pool then releases the sprites and textures a test has created.
        engine::Director::getInstance()->setOpenGLView(nullptr);
        engine::AutoreleasePool::getInstance().drain();
    }

    // A red square centred at (10, 5).
    engine::Sprite* RedSquare() {
        // A 4 x 4 texture centred at (10, 5) covers x from 8 to 12 and y from 3 to 7, which leaves
        // most of the view empty.
        engine::Texture2D* texture = engine::Texture2D::create(engine::Surface(4, 4, {255, 0, 0, 255}));
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(10, 5);
        return sprite;
    }

    PlatformTempDir dir;
    FixedView view;
    kvGraphics graphics;
    kvShare share;
};

TEST_F(Sharing, TextAloneIsSentAsItIs) {
    share.Share("Look at this");
    EXPECT_EQ(host.sent, (Messages{{"share", {"Look at this"}}}));
    EXPECT_EQ(analytics.events, (Events{{"share", "", ""}}));
}

TEST_F(Sharing, ANodeIsDrawnAtScreenSizeIntoTheCacheDirectory) {
    share.Share("With a picture", RedSquare());
    // The two parts are joined without a separator, so the cache directory has to end with "/".
    std::string path = dir.path + kvShare::IMAGE_FILE;
    ASSERT_EQ(host.sent, (Messages{{"share", {"With a picture", path}}}));
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(path));
    // The picture has the size of the view, not that of the 4 x 4 node.
    EXPECT_EQ(image.getWidth(), 40);
    EXPECT_EQ(image.getHeight(), 20);
    // The node keeps its place: upside down, the square would lie around row 15 and this pixel
    // would not be red. The pixel at (30, 15) is outside the square and must be opaque black, not
    // transparent.
    EXPECT_EQ(image.getSurface().getPixel(10, 5), (engine::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(image.getSurface().getPixel(30, 15), (engine::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(analytics.events, (Events{{"share", "", ""}}));
}

TEST_F(Sharing, AnInstantAppSharesTextOnly) {
    // The node is ignored in this mode: the message has no path, but the share is still reported.
    kvGame::_googleplay_instant = true;
    share.Share("Instant", RedSquare());
    EXPECT_EQ(host.sent, (Messages{{"share", {"Instant"}}}));
    EXPECT_EQ(analytics.events.size(), 1u);
}

TEST_F(Sharing, AnUnwritablePictureFallsBackToText) {
    // This directory does not exist, so writing the picture fails. The text must go out all the
    // same, without a path to a file that is not there.
    kvGame::_cache_dir = dir.path + "missing/dir/";
    share.Share("No picture", RedSquare());
    EXPECT_EQ(host.sent, (Messages{{"share", {"No picture"}}}));
    EXPECT_TRUE(logs.contains("kvShare: could not write"));
}

TEST_F(Sharing, NoScreenMetricsMeansTextOnly) {
    kvGraphics* installed = kvGraphics::Get();
    ASSERT_EQ(installed, &graphics);
    {
        // Screen metrics with no screen: nothing can be drawn.
        engine::Director::getInstance()->setOpenGLView(nullptr);
        // Install() is not called on this one and the view is gone, so there is no size to draw at
        // and the text is sent alone.
        kvGraphics empty;
        share.Share("Zero size", RedSquare());
    }
    EXPECT_EQ(host.sent, (Messages{{"share", {"Zero size"}}}));
}

} // namespace

/*
 * Drives a game through director frames and checks how it switches modes, loads contents, orders
 * its managers and reacts to resizing and the command line. The stub managers, modes and loading
 * animation append their calls to one global trace, which the tests search or compare. A test
 * requests a mode, runs frames until the switch has happened, and then looks at the scene, the
 * trace and the log.
 */
#include "kvlib/core/kvContent.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvGameMode.h"
#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvLoadingAnimation.h"
#include "kvlib/core/kvManager.h"

#include "tests/kvlib/core/InputTestView.h"

#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Global because managers, modes and the animation write to it from separate objects. It outlives
// a test, so the fixture clears it in SetUp.
std::vector<std::string> g_trace;

class TracingManager : public kvManager {
  public:
    explicit TracingManager(std::string name) : _name(std::move(name)) {}
    void Install() override { g_trace.push_back(_name + ".Install"); }
    void Uninstall() override { g_trace.push_back(_name + ".Uninstall"); }
    void Update(float) override { g_trace.push_back(_name + ".Update"); }
    void PostUpdate(float) override { g_trace.push_back(_name + ".PostUpdate"); }

  private:
    std::string _name;
};

// Writes its own entry before calling the base class, so in the trace the mode's entry comes ahead
// of its service's entry for the same step.
class TestMode : public kvGameMode {
  public:
    static TestMode* create(int id) { return new TestMode(id); }
    void Update(float dt) override {
        g_trace.push_back("mode" + std::to_string(_id) + ".Update");
        kvGameMode::Update(dt);
    }
    bool UICallback(const std::string& event) override { return event == "known"; }
    void onExit() override {
        g_trace.push_back("mode" + std::to_string(_id) + ".onExit");
        kvGameMode::onExit();
    }
    TracingManager service{"modeService"};

  private:
    // The body runs after the members are built, so the registered pointer refers to a finished
    // service that lives as long as the mode.
    explicit TestMode(int id) : _id(id) { AddManager(&service); }
    int _id;
};

class Animation : public kvLoadingAnimation {
  public:
    void FadeIn() override { g_trace.push_back("FadeIn"); }
    void Update(float fraction) override { fractions.push_back(fraction); }
    void FadeOut() override { g_trace.push_back("FadeOut"); }
    std::vector<float> fractions;
};

class TestGame : public kvGame {
  public:
    TestGame() : kvGame(nullptr) {}
    kvGameMode* CreateGameMode(int id) override {
        ++created;
        return TestMode::create(id);
    }
    std::string GetAndroidPackage() override { return "com.test"; }
    std::string GetGameShortName() override { return "test"; }
    std::string GetGameNameLocId() override { return "name"; }
    int created = 0;
};

// Launches a game with the tracing animation for each test and shuts it down afterwards. Quit and
// Term come before the director's reset, so the game closes while the director is still set up.
class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        g_trace.clear();
        game.SetLoadingAnimation(&animation);
        game.applicationDidFinishLaunching();
    }
    void TearDown() override {
        game.Quit();
        game.Term();
        engine::Director::getInstance()->reset();
    }
    void Frame() { engine::Director::getInstance()->mainLoop(1.0f / 60); }
    // Looks for a whole entry, not part of one, in what was traced since the last clear.
    bool Has(const std::string& entry) const {
        return std::find(g_trace.begin(), g_trace.end(), entry) != g_trace.end();
    }

    // Declared first so that it already captures while the game is built; the animation precedes
    // the game so that the game's pointer to it stays valid until the game is destroyed.
    engine::LogCapture logs;
    Animation animation;
    TestGame game;
};

// With no contents there is nothing to load, so a single frame both starts and finishes the
// switch. FadeIn is skipped, yet FadeOut is still called.
TEST_F(GameFixture, SwitchWithoutContentsCreatesTheModeInTheSameFrame) {
    game.SetGameModeId(2, nullptr);
    Frame();
    ASSERT_NE(game.GetCurrentGameMode(), nullptr);
    EXPECT_EQ(game.GetScene()->getChildByTag(kvGame::GAME_MODE_TAG), game.GetCurrentGameMode());
    EXPECT_EQ(game.GetCurrentGameMode()->getName(), "game mode");
    EXPECT_TRUE(game.GetCurrentGameMode()->IsInstalled());
    EXPECT_FALSE(Has("FadeIn"));
    EXPECT_TRUE(Has("FadeOut"));
    EXPECT_TRUE(Has("modeService.Install"));
}

TEST_F(GameFixture, ContentsLoadOneStepPerFrameBehindTheAnimation) {
    kvContent a("a"), b("b");
    kvContentList contents{&a, &b};
    game.SetGameModeId(2, &contents);
    Frame(); // starts the switch
    EXPECT_TRUE(Has("FadeIn"));
    EXPECT_EQ(game.GetCurrentGameMode(), nullptr);
    int frames = 1;
    // The limit of 20 makes a switch that does not finish fail the count below instead of looping
    // forever.
    while (!game.GetCurrentGameMode() && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 4); // start, a, b, done
    EXPECT_TRUE(a.IsLoaded() && b.IsLoaded());
    ASSERT_FALSE(animation.fractions.empty());
    // The last progress value reported must be a full 1.0, not the share before the final item.
    EXPECT_FLOAT_EQ(animation.fractions.back(), 1.0f);
}

// Asking for the id that is already open is not ignored: the old mode exits, its service is
// uninstalled and the factory runs a second time.
TEST_F(GameFixture, RequestingTheSameModeRecreatesIt) {
    game.SetGameModeId(2, nullptr);
    Frame();
    kvGameMode* first = game.GetCurrentGameMode();
    ASSERT_NE(first, nullptr);
    game.SetGameModeId(2, nullptr);
    Frame();
    // Creations are counted instead of comparing pointers, since a new mode could be given the
    // address of a freed one.
    EXPECT_EQ(game.created, 2);
    EXPECT_TRUE(Has("mode2.onExit"));
    EXPECT_TRUE(Has("modeService.Uninstall"));
    // One child means the old mode has left the scene and not just been covered by the new one.
    EXPECT_EQ(game.GetScene()->getChildrenCount(), 1u);
}

TEST_F(GameFixture, SharedAndKeptItemsAreNotReloaded) {
    kvContent shared("shared"), only1("only1"), kept("kept", true);
    // only1 is the one item absent from the second list, so it alone must be unloaded by the
    // second switch.
    kvContentList first{&shared, &only1, &kept}, second{&shared, &kept};
    game.SetGameModeId(1, &first);
    // Counting as in the test above, three items take five frames (start, three loads, done), so
    // ten leave a margin.
    for (int i = 0; i < 10; ++i)
        Frame();
    ASSERT_TRUE(shared.IsLoaded() && only1.IsLoaded() && kept.IsLoaded());
    game.SetGameModeId(2, &second);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(shared.IsLoaded());
    EXPECT_TRUE(kept.IsLoaded());
    EXPECT_FALSE(only1.IsLoaded());
    EXPECT_EQ(game.GetCurrentGameModeId(), 2);
}

TEST_F(GameFixture, FrameOrderAndServicesBeforeMode) {
    game.AddManager(new TracingManager("back"));
    // Added after "back" but with the flag set, which is expected to put it ahead in both passes.
    game.AddManager(new TracingManager("front"), true);
    game.SetGameModeId(2, nullptr);
    Frame(); // mode created during this frame's switch, updated from the next
    // Drops the install entries and whatever the switching frame traced, leaving one ordinary
    // frame to compare.
    g_trace.clear();
    Frame();
    // The game's managers update first, then the mode, then the mode's own service. PostUpdate is
    // expected from the game's managers but not from modeService.
    std::vector<std::string> expected{"front.Update",       "back.Update",      "mode2.Update",
                                      "modeService.Update", "front.PostUpdate", "back.PostUpdate"};
    std::vector<std::string> seen;
    // "Update" is also part of "PostUpdate", so this filter keeps both passes and their relative
    // order.
    for (const std::string& entry : g_trace)
        if (entry.find("Update") != std::string::npos) seen.push_back(entry);
    EXPECT_EQ(seen, expected);
}

TEST_F(GameFixture, RequestWithContentsDuringLoadingIsLoggedAndTakenLater) {
    kvContent a("a"), b("b");
    kvContentList first{&a}, second{&b};
    game.SetGameModeId(1, &first);
    Frame();
    // One frame has started the switch to mode 1 while its item still waits to be loaded, so this
    // request arrives in the middle of loading. It is logged but not lost: mode 2 and its item are
    // there in the end.
    game.SetGameModeId(2, &second);
    EXPECT_TRUE(logs.contains("can't change game mode right now with contents"));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(game.GetCurrentGameModeId(), 2);
    EXPECT_TRUE(b.IsLoaded());
}

// Without a mode even "known" gives false. Once one is open the result is the mode's own answer,
// which is true just for "known".
TEST_F(GameFixture, UICallbackNeedsAModeAndAText) {
    EXPECT_FALSE(game.UICallback("known", 0));
    game.SetGameModeId(2, nullptr);
    Frame();
    EXPECT_FALSE(game.UICallback("", 0));
    EXPECT_TRUE(game.UICallback("known", 0));
    EXPECT_FALSE(game.UICallback("other", 0));
}

TEST_F(GameFixture, NullServiceIsRefused) {
    // Read from the game instead of assumed to be zero, because the game may hold managers of its
    // own.
    size_t before = game.GetManagers().size();
    game.AddManager(nullptr);
    EXPECT_TRUE(logs.contains("invalid manager"));
    EXPECT_EQ(game.GetManagers().size(), before);
}

// A window resized while a mode is open (a level, in the game): the mode hears each change once,
// on the frame that sees it, and frames without a change tell it nothing.
TEST(GameResolution, TheOpenModeFollowsEveryChangeOnce) {
    class CountingMode : public kvGameMode {
      public:
        void OnResolutionChange() override { ++changes; }
        int changes = 0;
    };
    class CountingGame : public TestGame {
      public:
        kvGameMode* CreateGameMode(int) override { return new CountingMode(); }
    };
    engine::LogCapture logs;
    InputTestView view(1080, 720);
    engine::Director* director = engine::Director::getInstance();
    {
        // The block destroys the game before the director is reset, while the view, declared
        // outside, is still alive.
        CountingGame game;
        game.applicationDidFinishLaunching();
        game.SetGameModeId(2, nullptr);
        director->mainLoop(1.0f / 60);
        auto* mode = dynamic_cast<CountingMode*>(game.GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
        // Starting from 1080x720, the first, third and fourth sizes are changes and the repeated
        // 800x600 is not, so the count rises by three in total.
        const engine::Size sizes[] = {{800, 600}, {800, 600}, {600, 800}, {1080, 720}};
        // Starts from the count after opening, so that a notification during creation would not
        // disturb the sums.
        int expected = mode->changes;
        engine::Size last{1080, 720};
        for (engine::Size size : sizes) {
            game.applicationScreenSizeChanged(static_cast<int>(size.width), static_cast<int>(size.height));
            director->mainLoop(1.0f / 60);
            if (size != last) ++expected;
            last = size;
            EXPECT_EQ(mode->changes, expected) << size.width << "x" << size.height;
            EXPECT_EQ(kvGraphics::Get()->GetFullSize(), size);
        }
        game.Quit();
        game.Term();
    }
    director->reset();
}

// Without -r the size becomes 400x800 whatever it was before. With -r, a number that is missing,
// unreadable, too large for an int or very small ends as 100: "-r800" gives 800x100 and
// "-r99999999999x5" gives 100x100.
TEST(GameCommandLine, ResolutionAndInstantFlag) {
    struct Case {
        const char* line;
        float width, height;
    } cases[] = {
        {"-r800x600", 800, 600}, {"-r abc", 100, 100},
        {"-rabc", 100, 100},     {"-instant", 400, 800},
        {"", 400, 800},          {"-r 1080x1920 -instant", 1080, 1920},
        {"-r800", 800, 100},     {"-r99999999999x5", 100, 100},
    };
    for (const Case& c : cases) {
        // No case expects this size, so a call that left the old value in place would fail.
        kvGame::DefaultResolutionSize = {1280, 720};
        kvGame::ParseCommandLine(c.line);
        EXPECT_EQ(kvGame::DefaultResolutionSize, engine::Size(c.width, c.height)) << c.line;
    }
    // The cases above contain -instant, so the flag is cleared first to show that this call sets
    // it. It is static, hence the second clearing for later tests.
    kvGame::_googleplay_instant = false;
    kvGame::ParseCommandLine("x -instant");
    EXPECT_TRUE(kvGame::_googleplay_instant);
    kvGame::_googleplay_instant = false;
}

} // namespace

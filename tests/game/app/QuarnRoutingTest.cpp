// The application's UI event routing, on a launched Quarn with all its services: the game mode
// hears every event first, the account menu and the language choice answer their own events
// whatever the mode said, and the click sound follows the event's type.
#include "game/app/Quarn.h"
#include "game/progress/SaveServices.h"

#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvAudio.h"
#include "kvlib/core/kvContents.h"
#include "kvlib/core/kvGameMode.h"

#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/io/AudioBackend.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps the file of every playback.
class ClickBackend : public engine::AudioBackend {
  public:
    const char* getName() const override { return "clicks"; }
    bool preload(const std::string&) override { return true; }
    void uncache(const std::string&) override {}
    void uncacheAll() override {}
    bool play(int, const std::string& path, bool, float) override {
        played->push_back(path);
        return true;
    }
    void setVolume(int, float) override {}
    void stop(int) override {}
    void pause(int) override {}
    void resume(int) override {}
    bool isActive(int) override { return false; }

    std::shared_ptr<std::vector<std::string>> played = std::make_shared<std::vector<std::string>>();
};

// Hears every event and says it handled the ones it was told to.
class RoutingMode : public kvGameMode {
  public:
    bool UICallback(const std::string& event) override {
        heard.push_back(event);
        return handles.count(event) > 0;
    }
    std::vector<std::string> heard;
    std::set<std::string> handles;
};

class RoutedQuarn : public Quarn {
  public:
    static constexpr int ROUTING_MODE = 9;
    RoutedQuarn() : Quarn("") {}
    kvGameMode* CreateGameMode(int id) override {
        if (id != ROUTING_MODE) return Quarn::CreateGameMode(id);
        mode = new RoutingMode();
        return mode;
    }
    RoutingMode* mode = nullptr;
};

class QuarnRouting : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string data = canvastest::DataDir();
        if (data.empty()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        engine::FileUtils::getInstance()->addSearchPath(data + "/", true);
        auto backend = std::make_unique<ClickBackend>();
        played = backend->played;
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        kvAnalytics::PROPERTIES.clear();
        director->setOpenGLView(&view);
        game = std::make_unique<RoutedQuarn>();
        game->applicationDidFinishLaunching();
        // Nothing to load for the stand-in mode: it is on from the next frame.
        game->SetGameModeId(RoutedQuarn::ROUTING_MODE, &noContents);
        director->mainLoop(1.0f / 60);
        ASSERT_NE(game->mode, nullptr);
        ASSERT_EQ(game->GetCurrentGameMode(), game->mode);
        for (int32_t id = 0; id < Sounds::SOUND_COUNT; ++id)
            kvAudio::Get()->Preload(game->GetSounds().GetSoundNameById(id));
        played->clear();
    }
    void TearDown() override {
        if (!played) return;
        game.reset();
        director->reset();
        director->setOpenGLView(nullptr);
        kvAnalytics::PROPERTIES.clear();
        engine::AudioEngine::reset();
        engine::FileUtils::reset();
    }
    // The one sound the last event played, as its base name; empty for none.
    std::string Click() {
        if (played->empty()) return "";
        EXPECT_EQ(played->size(), 1u);
        const std::string path = played->back();
        played->clear();
        const size_t slash = path.find_last_of('/');
        const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
        return file.substr(0, file.find('.'));
    }

    engine::LogCapture logs;
    engine::Director* director = engine::Director::getInstance();
    canvastest::TestView view{{720, 1280}};
    kvContentList noContents;
    std::shared_ptr<std::vector<std::string>> played;
    std::unique_ptr<RoutedQuarn> game;
};

TEST_F(QuarnRouting, MenusAnswerTheirEventsAndTheTypeChoosesTheClick) {
    struct Case {
        std::string event;
        kvUIType type;
        bool modeHandles;
        bool expected;
        std::string click;
    };
    const Case cases[] = {
        // The account menu answers every event of its own, handled by the mode or not.
        {"caui:save", 0, false, true, "btn_advance"},
        {"caui_error:ok", 2, false, true, "btn_advance"},
        // The language choice answers its own events; one it does not know stays unhandled even
        // when the mode claimed it.
        {"language_selection:ok", 3, false, true, "open_popup"},
        {"language_unknown", 1, true, false, "btn_back"},
        // Everything else is the mode's answer.
        {"mode_event", 1, true, true, "btn_back"},
        {"mode_event", 4, false, false, ""},
        {"cau", 0, false, false, "btn_advance"},
        {"xcaui:save", -1, false, false, ""},
        {"Language_selection:ok", 7, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event + " type " + std::to_string(c.type));
        game->mode->handles.clear();
        if (c.modeHandles) game->mode->handles.insert(c.event);
        game->mode->heard.clear();
        EXPECT_EQ(game->UICallback(c.event, c.type), c.expected);
        EXPECT_EQ(game->mode->heard, std::vector<std::string>{c.event}) << "the mode hears every event first";
        EXPECT_EQ(Click(), c.click);
    }
}

TEST_F(QuarnRouting, TheSaveRecordReachesAnalyticsAndTheHooksGoWithTheApplication) {
    ASSERT_TRUE(SaveServices::SetUserProperty);
    EXPECT_TRUE(SaveServices::SaveToCloud);
    EXPECT_TRUE(SaveServices::LoadFromCloud);
    EXPECT_TRUE(SaveServices::StartConfig);
    EXPECT_TRUE(SaveServices::MuteAds);
    game.reset();
    EXPECT_FALSE(SaveServices::SetUserProperty);
    EXPECT_FALSE(SaveServices::SaveToCloud);
    EXPECT_FALSE(SaveServices::LoadFromCloud);
    EXPECT_FALSE(SaveServices::StartConfig);
    EXPECT_FALSE(SaveServices::MuteAds);
}

} // namespace

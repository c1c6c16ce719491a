// The interstitial pacing in the whole application: Quarn runs in-process on a headless view with
// a manual clock and the desktop ad network in manual mode, levels are won through the interface's
// own actions, and the ads the win path asks for show as house ads over the win popup. Three runs
// on one save: a short time between ads and a daily limit, the limit kept by a second run on the
// same day, and the counters starting again once the local day changes.
#include "game/ads/HouseAdPanel.h"
#include "game/app/QuarnHost.h"
#include "game/canvas/PixelRenderer.h"
#include "game/config/Config.h"
#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"
#include "game/ui/UI.h"

#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/ads/kvAdAdMobFirebase.h"
#include "kvlib/ads/kvAds.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUIPopup.h"
#include "platform/ads/DesktopAdNetwork.h"

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Clock.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// 2023-11-14 22:13:20 UTC; the clock's zone is UTC, so the next local day begins 6400 s later.
constexpr int64_t START = 1'700'000'000;
constexpr int64_t NEXT_MIDNIGHT = START + 6400;
// The remote configuration's answer for this player: two ads a day, 75 s apart at least, so the
// preload (a minute before the ad is due) comes 15 s after the last ad.
constexpr int32_t PER_DAY = 2;
constexpr int32_t BETWEEN = 75;
constexpr int32_t PRELOAD_AT = BETWEEN - 60;
constexpr float STEP = 0.1f;
// The pack whose levels the test replaces with one-move levels (no tutorial in it).
constexpr int32_t PACK = 1;
// Start-up gives up after 50 s of game time, before even the default pacing would preload.
constexpr int MAX_START_FRAMES = 3000;

class AdsPacingRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (canvastest::DataDir().empty()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        saveDir =
            (std::filesystem::temp_directory_path() / ("quarn-ads-run-" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(saveDir);
        savedPacks = PackDefs::Packs;
        network.SetAdDuration(5);
        network.SetHouseGames({"hex", "orb", "cel", "mol"});
        // As the program connects them: the network's house ads open the panel on the canvas.
        network.SetPresenter([this](const HouseAd& ad, bool open) {
            HouseAdPanel::Present(ad.game, ad.muted, open, [this] { network.CloseAd(); });
        });
        kvAdAdMobFirebase::SetSDK(&network);
        kvAdBase::_global_init_failed = false;
    }

    void TearDown() override {
        if (IsSkipped()) return;
        Stop();
        kvAdAdMobFirebase::SetSDK(nullptr);
        network.GetExecutor().Stop();
        PackDefs::Packs = savedPacks;
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
    }

    // Launches the application on the save directory and runs it to the main menu.
    void Start() {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(std::filesystem::absolute(canvastest::DataDir()).lexically_normal().string());
        ASSERT_TRUE(files->createDirectory(saveDir));
        files->setWritablePath(saveDir);
        engine::TextureCache& textures = engine::TextureCache::getInstance();
        textures.setPathResolver([](const std::string& path) {
            return engine::FileUtils::getInstance()->fullPathForFilename(path);
        });
        textures.setFileReader([](const std::string& fullPath) {
            return engine::FileUtils::getInstance()->getDataFromFile(fullPath);
        });
        engine::AudioEngine::getInstance()->setBackendKind(engine::AudioEngine::BackendKind::SILENT);
        view = std::make_unique<canvastest::TestView>(engine::Size{640, 960});
        engine::Director::getInstance()->setOpenGLView(view.get());
        app = createQuarnApplication("").application;
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        // No configuration server: every download is refused at once and the saved values hold.
        ASSERT_NE(Config::Get(), nullptr);
        Config::Get()->GetDownloader().SetBaseURL("http://127.0.0.1:9");
        // The font and textures load on workers: frames wait for them without running on.
        for (int i = 0; i < MAX_START_FRAMES && !Ready(); ++i) {
            Frame(1.0f / 60);
            if (!Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(Ready()) << "the game never reached its main menu";
        ReplaceLevels();
    }

    void Stop() {
        if (!app) return;
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setOpenGLView(nullptr);
        engine::AudioEngine::getInstance()->stopAll();
        app.reset();
        engine::MainThreadQueue::getInstance().drain();
        view.reset();
        engine::EventDispatcher::getDefault()->reset();
        engine::SpriteFrameCache::getInstance().reset();
        engine::FontAtlasCache::getInstance().reset();
        engine::TextureCache::getInstance().reset();
        engine::TextureCache::getInstance().setPathResolver({});
        engine::FileUtils::reset();
        engine::AudioEngine::reset();
        engine::AutoreleasePool::getInstance().drain();
    }

    bool Ready() const {
        return GMGame::Get() && UI::Get() && UI::Get()->GetUIMode() == UI_MODE_MAIN_MENU && SaveData::Main &&
               Config::Get()->GetData() != nullptr;
    }

    // One move wins each level: two letters to swap with the one inversion allowed.
    void ReplaceLevels() {
        ASSERT_GT(PackDefs::Packs.size(), static_cast<size_t>(PACK));
        for (LevelDef& level : PackDefs::Packs[PACK].levels) {
            level.left = StringToDNA("TC");
            level.right = StringToDNA("CT");
            level.muts = {{Mutation::INS, 0}, {Mutation::DEL, 0}, {Mutation::SUB, 0}, {Mutation::INV, 1}};
        }
    }

    // The network's time and the clock pass with the frame.
    void Frame(float dt = STEP) {
        clock.advance(dt);
        network.GetExecutor().Advance(dt);
        engine::Director::getInstance()->mainLoop(dt);
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / STEP + 0.5f); ++i)
            Frame();
    }
    // Game time until the ad timer reads at least `seconds`, in half-second frames: the pacing
    // compares whole seconds, so it still sees every second go by.
    void RunUntilSinceLastAd(float seconds) {
        while (Counters().TimeSinceLastAd < seconds)
            Frame(0.5f);
    }

    AdsSaveData& Counters() const { return SaveData::Main->ads_save; }
    kvAdState Interstitial() const { return kvAds::Get()->Ad(KVAD_INTERSTITIAL)->GetState(); }

    // Plays a level of the pack to its win popup; true when an ad came up over it.
    bool WinLevel(int32_t level) {
        GMGame* game = GMGame::Get();
        game->Play(PACK, level);
        Run(1);
        UI* ui = UI::Get();
        ui->_MutationTapped(Mutation::INV);
        Frame();
        ui->_ValidLineTapped();
        // The swapped letters arrive, then the level is won.
        for (int i = 0; i < 60 && ui->GetUIMode() != UI_MODE_WON; ++i)
            Frame();
        EXPECT_EQ(ui->GetUIMode(), UI_MODE_WON) << "level " << level;
        for (int i = 0; i < 40 && !game->GetEndPopup(); ++i)
            Frame();
        EXPECT_NE(game->GetEndPopup(), nullptr) << "no win popup for level " << level;
        // The ad is asked for with the popup; the network puts it up a few frames later.
        Run(0.5f);
        return HouseAdPanel::GetOpen() != nullptr;
    }

    // A real tap on the canvas: down and up, then two frames.
    void TapCanvas(engine::Vec2 canvasPoint) {
        const engine::Vec2 screen =
            PixelRenderer::Get()->GetCanvas()->getSprite()->convertToWorldSpace(canvasPoint);
        view->handleTouchesBegin({{1, screen}});
        view->handleTouchesEnd({{1, screen}});
        Frame(1.0f / 60);
        Frame(1.0f / 60);
    }
    static engine::Vec2 CentreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    static engine::Node* FindNamed(engine::Node* node, const std::string& name) {
        if (!node) return nullptr;
        if (node->getName() == name) return node;
        for (engine::Node* child : node->getChildren())
            if (engine::Node* found = FindNamed(child, name)) return found;
        return nullptr;
    }

    engine::ManualClock clock{START, 0};
    DesktopAdNetwork network{AdExecutor::Mode::MANUAL};
    std::unique_ptr<canvastest::TestView> view;
    std::unique_ptr<engine::Application> app;
    std::string saveDir;
    std::vector<PackDef> savedPacks;
};

TEST_F(AdsPacingRun, AdsAfterWonLevelsFollowTheConfiguredPacing) {
    // First run, on a fresh save, with the configuration's values saved as a download would.
    Start();
    Config::Get()->DEBUG_SetParam("INTERSTITIAL_ADS_PER_DAY", PER_DAY);
    Config::Get()->DEBUG_SetParam("GAME_TIME_BETWEEN_ADS_SECONDS", BETWEEN);
    ASSERT_LT(Counters().TimeSinceLastAd, PRELOAD_AT - 5) << "the start-up took too much of the test's time";
    EXPECT_EQ(Counters().CurrentDay, engine::Clock::localDateTime().dayOfYear);

    // A level won long before an ad is due: nothing loaded, nothing shown.
    EXPECT_FALSE(WinLevel(0));
    EXPECT_EQ(Interstitial(), KVAD_INITIALIZED);
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, 0);

    // The preload comes a minute before the ad is due, and not earlier.
    RunUntilSinceLastAd(PRELOAD_AT - 0.5f);
    EXPECT_EQ(Interstitial(), KVAD_INITIALIZED);
    Run(1);
    EXPECT_EQ(Interstitial(), KVAD_LOADED_AD);

    // Loaded but not yet due: a win shows nothing and the timer goes on.
    const float before = Counters().TimeSinceLastAd;
    EXPECT_FALSE(WinLevel(1));
    EXPECT_GT(Counters().TimeSinceLastAd, before);
    EXPECT_EQ(network.GetShownCount(), 0);

    // Due: the next win shows the ad over the win popup and counts it.
    RunUntilSinceLastAd(BETWEEN);
    ASSERT_TRUE(WinLevel(2));
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, 1);
    EXPECT_LT(Counters().TimeSinceLastAd, 1);
    EXPECT_EQ(Counters().LevelsSinceLastAd, 0);
    HouseAdPanel* panel = HouseAdPanel::GetOpen();
    EXPECT_EQ(panel->GetGame(), network.GetAdOnScreen()->game);
    kvUIPopup* popup = GMGame::Get()->GetEndPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_GT(panel->GetLayer(), popup->GetLayer()) << "the ad is above the win popup";
    // The popup's buttons under the ad take no taps.
    engine::Node* next = FindNamed(popup->GetMainNode(), "next");
    ASSERT_NE(next, nullptr);
    TapCanvas(CentreOf(next));
    EXPECT_EQ(GMGame::Get()->GetLevelIndex(), 2);
    EXPECT_EQ(GMGame::Get()->GetEndPopup(), popup);
    // The player closes the ad once it takes taps; then the popup answers again.
    Run(HouseAdPanel::TAP_DELAY);
    TapCanvas(CentreOf(panel->GetCloseButton()));
    Run(0.2f);
    EXPECT_EQ(HouseAdPanel::GetOpen(), nullptr);
    EXPECT_FALSE(network.IsAdOnScreen());
    TapCanvas(CentreOf(next));
    EXPECT_EQ(GMGame::Get()->GetLevelIndex(), 3) << "next went on once the ad was gone";
    EXPECT_EQ(network.GetCreatedInterstitials(), 2) << "a fresh ad object after the one shown";

    // Not due again until the full time has passed since that ad.
    Run(1);
    EXPECT_FALSE(WinLevel(3));
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, 1);
    RunUntilSinceLastAd(BETWEEN);
    EXPECT_TRUE(WinLevel(4));
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, 2);
    // This one is left to close by itself.
    Run(5);
    EXPECT_EQ(HouseAdPanel::GetOpen(), nullptr);

    // Two a day: nothing more is loaded or shown today, however long the player plays.
    RunUntilSinceLastAd(3 * BETWEEN);
    EXPECT_EQ(Interstitial(), KVAD_INITIALIZED);
    EXPECT_FALSE(WinLevel(5));
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, PER_DAY);
    EXPECT_EQ(network.GetShownCount(), PER_DAY);
    app->applicationDidEnterBackground();
    Stop();

    // Second run, later the same day: the counters come back from the save and the limit holds.
    clock.advance(600);
    ASSERT_LT(clock.monotonic(), static_cast<double>(NEXT_MIDNIGHT - START)) << "still the first day";
    Start();
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, PER_DAY);
    EXPECT_EQ(Config::Get()->GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), BETWEEN);
    RunUntilSinceLastAd(3 * BETWEEN);
    EXPECT_EQ(Interstitial(), KVAD_INITIALIZED);
    EXPECT_FALSE(WinLevel(6));

    // Playing past midnight: the first frame of the new day starts the counters again, the ad
    // is preloaded at once (it is long overdue) and the next win shows it.
    clock.setUtc(NEXT_MIDNIGHT + 1);
    const int32_t tomorrow = engine::Clock::localDateTime().dayOfYear;
    Frame();
    EXPECT_EQ(Counters().CurrentDay, tomorrow);
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, 0);
    Run(0.5f);
    EXPECT_EQ(Interstitial(), KVAD_LOADED_AD);
    EXPECT_TRUE(WinLevel(7));
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, 1);
    Run(5);
    app->applicationDidEnterBackground();
    Stop();

    // Third run, the day after: the saved count of yesterday is cleared at the first update.
    clock.setUtc(NEXT_MIDNIGHT + 86400 + 60);
    Start();
    EXPECT_EQ(Counters().CurrentDay, engine::Clock::localDateTime().dayOfYear);
    EXPECT_NE(Counters().CurrentDay, tomorrow);
    EXPECT_EQ(Counters().InterstitialAdsViewedToday, 0);
}

} // namespace

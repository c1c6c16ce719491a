// The desktop's interstitial on the pixel canvas: what it covers, which taps it lets through, when it
// is muted, and the desktop ad network opening and closing it.
#include "game/ads/HouseAdPanel.h"
#include "game/progress/SaveData.h"
#include "game/sounds/Sounds.h"

#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/ads/kvAdAdMobFirebase.h"
#include "kvlib/ads/kvAds.h"
#include "kvlib/core/kvAudio.h"
#include "kvlib/core/kvMoreGames.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUIPopup.h"
#include "platform/ads/DesktopAdNetwork.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using canvastest::BACKGROUND_PIXEL;

// Opaque, because Pixel() comparisons include the alpha channel as well as red, green and blue.
const engine::Color4B PANEL_PIXEL{HouseAdPanel::BACKGROUND.r, HouseAdPanel::BACKGROUND.g,
                                  HouseAdPanel::BACKGROUND.b, 255};

// The canvas with the game's sheets, font and texts, the button layers, the other-games list, the
// click sounds on a silent back end and a save record.
class HouseAdPanelTest : public canvastest::GameDataFixture {
  protected:
    void SetUp() override {
        canvastest::GameDataFixture::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so this one must stop by
        // itself before it uses a canvas that was never made.
        if (IsSkipped()) return;
        // The search paths belong to a shared singleton, so TearDown puts these back for the tests
        // that follow.
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({canvastest::DataDir() + "/"});
        loc = canvastest::LoadedLoc(0);
        ASSERT_TRUE(loc);
        engine::AudioEngine::getInstance()->setBackendKind(engine::AudioEngine::BackendKind::SILENT);
        audio = std::make_unique<kvAudio>();
        sounds = std::make_unique<Sounds>();
        audio->Preload(sounds->GetSoundNameById(SOUND_OPEN_POPUP));
        games.Install();
        SaveData::SetMain(&save);
        // Runs in each frame between the renderer's Update and PostUpdate, so a panel opened or
        // closed by onFrame is already in place when that frame is finished. The layers are
        // updated first.
        beforeRender = [this](float dt) {
            layers.Update(dt);
            if (onFrame) onFrame(dt);
        };
    }

    // Takes things down from the outside in: the panel and the game menu leave while the canvas,
    // layers and sounds still exist, and the base fixture destroys the renderer last.
    void TearDown() override {
        if (!IsSkipped()) {
            HouseAdPanel::CloseOpen();
            onFrame = nullptr;
            if (gameMenu) gameMenu->removeFromParent();
            // Drained before the sounds, audio and texts are destroyed, so that objects waiting in
            // the pool are released while those services still exist.
            engine::AutoreleasePool::getInstance().drain();
            // The record is a member of this fixture, so the static pointer must not outlive it.
            SaveData::Main = nullptr;
            sounds.reset();
            audio.reset();
            engine::AudioEngine::reset();
            loc.reset();
            engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        }
        canvastest::GameDataFixture::TearDown();
    }

    // A button of the game over the whole canvas, on a button layer (0: the game's screen).
    void AddGameButton(int layer) {
        // Keeps only the latest menu. A test that adds a second one must remove the first itself,
        // or TearDown will not reach it.
        gameMenu = kvUILayoutableMenu::create("game menu");
        gameMenu->SetLayer(layer);
        renderer->addChild(gameMenu, 0);
        auto* button = kvUILayoutableMenuItemSprite::create(
            canvastest::WhiteSprite(PixelRenderer::CANVAS_WIDTH, PixelRenderer::CANVAS_HEIGHT), nullptr,
            [this](engine::MenuItem*) { ++gameTaps; });
        gameMenu->addChild(button);
    }

    // Needs an open panel. The position is taken as the button's lower left corner, so a 16 x 16
    // button at (100, 140) would give (108, 148).
    engine::Vec2 CloseButtonCentre() const {
        const engine::MenuItem* close = HouseAdPanel::GetOpen()->GetCloseButton();
        const engine::Vec2 at = close->getPosition();
        const engine::Size size = close->getContentSize();
        return {at.x + size.width / 2, at.y + size.height / 2};
    }

    std::unique_ptr<kvLoc> loc;
    std::unique_ptr<kvAudio> audio;
    std::unique_ptr<Sounds> sounds;
    kvButtonLayerSelector layers;
    kvMoreGames games{{"hex", "orb"}};
    SaveData save;
    std::vector<std::string> savedPaths;
    // Not owned here: the scene keeps the menu alive. A test that removes it must also set this to
    // null, because TearDown uses any pointer that is left.
    kvUILayoutableMenu* gameMenu = nullptr;
    int gameTaps = 0;
    int closeTaps = 0;
    std::function<void(float)> onFrame;
};

TEST_F(HouseAdPanelTest, CoversTheWholeCanvasOverTheGameUntilClosed) {
    AddGameButton(0);
    Frame();
    // Shows that the game's white button really is on the canvas, so the panel colour found at the
    // same place later proves that it was covered.
    ASSERT_EQ(Pixel(1, 100), (engine::Color4B{255, 255, 255, 255}));

    ASSERT_NE(HouseAdPanel::Open("hex", false, nullptr), nullptr);
    Frame();
    // The edges are the panel's own colour, all round, apart from its sound icon and close button.
    for (int y = 20; y < PixelRenderer::CANVAS_HEIGHT - 20; ++y) {
        ASSERT_EQ(Pixel(1, y), PANEL_PIXEL) << "left edge at y " << y;
        ASSERT_EQ(Pixel(PixelRenderer::CANVAS_WIDTH - 2, y), PANEL_PIXEL) << "right edge at y " << y;
    }
    for (int x = 20; x < 100; ++x) {
        ASSERT_EQ(Pixel(x, 1), PANEL_PIXEL) << "bottom edge at x " << x;
        ASSERT_EQ(Pixel(x, PixelRenderer::CANVAS_HEIGHT - 2), PANEL_PIXEL) << "top edge at x " << x;
    }
    // The game's icon, four times its size, in the middle: more than one colour, none of them the
    // game's white behind.
    std::set<uint32_t> colors;
    // A block of 56 x 56 pixels, x 36 to 91 and y 96 to 151, centred on (64, 124).
    for (int y = 96; y < 96 + 56; ++y)
        for (int x = 36; x < 36 + 56; ++x) {
            const engine::Color4B p = Pixel(x, y);
            ASSERT_NE(p, (engine::Color4B{255, 255, 255, 255})) << x << "," << y;
            // Packs the three colour channels into one number, so (255, 128, 0) becomes 0xFF8000.
            // Alpha is left out and cannot make two equal colours count twice.
            colors.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
    EXPECT_GT(colors.size(), 2u);
    // The cast gives null both for a missing child and for one of another type, so the next check
    // covers both.
    auto* name = dynamic_cast<engine::Label*>(HouseAdPanel::GetOpen()->getChildByName("house_ad name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "Hexa Drop");

    HouseAdPanel::CloseOpen();
    EXPECT_EQ(HouseAdPanel::GetOpen(), nullptr);
    // The canvas keeps its old pixels until a frame draws it again.
    Frame();
    EXPECT_EQ(Pixel(1, 100), (engine::Color4B{255, 255, 255, 255})) << "the game shows again";
}

TEST_F(HouseAdPanelTest, OnlyItsCloseButtonTakesTapsWhileOpen) {
    struct Case {
        int gameLayer; // 1: a popup such as the win popup is open under the ad
    };
    for (const Case c : {Case{0}, Case{1}}) {
        SCOPED_TRACE(c.gameLayer);
        // Both cases run in one fixture, so the counts of the first must not leak into the second.
        gameTaps = closeTaps = 0;
        if (c.gameLayer > 0) layers.Add(c.gameLayer);
        AddGameButton(c.gameLayer);
        Frame();
        Tap({64, 40});
        ASSERT_EQ(gameTaps, 1) << "the game's button works before the ad";

        // This callback only counts and does not close the panel, which lets the test see that a
        // tap on the button alone leaves it open.
        HouseAdPanel* panel = HouseAdPanel::Open("orb", false, [this] { ++closeTaps; });
        ASSERT_NE(panel, nullptr);
        EXPECT_GT(panel->GetLayer(), c.gameLayer);
        // One long frame passes the whole delay at once, so the taps below are refused for their
        // place and not for being early.
        Frame(HouseAdPanel::TAP_DELAY);
        Tap({64, 40});
        Tap({10, 150});
        EXPECT_EQ(gameTaps, 1);
        EXPECT_EQ(closeTaps, 0);
        Tap(CloseButtonCentre());
        EXPECT_EQ(closeTaps, 1);
        EXPECT_EQ(gameTaps, 1);
        // The network says when the ad is over; until then the panel stays.
        EXPECT_EQ(HouseAdPanel::GetOpen(), panel);

        HouseAdPanel::CloseOpen();
        Frame();
        Tap({64, 40});
        // One tap from before the ad and one from after it; the two taps during the ad added
        // nothing.
        EXPECT_EQ(gameTaps, 2) << "the game's button works again after the ad";
        EXPECT_EQ(layers.GetCurrentLayer(), c.gameLayer);

        gameMenu->removeFromParent();
        gameMenu = nullptr;
        if (c.gameLayer > 0) layers.Remove(c.gameLayer);
    }
}

TEST_F(HouseAdPanelTest, TheBackKeyEndsTheAdAndGoesNoFurther) {
    kvUI ui;
    kvUIPopup* popup = kvUIPopup::Create("under_the_ad");
    popup->Open();
    ASSERT_TRUE(kvUIPopup::IsAnyPopupOpened());
    // Unlike the counting callbacks of the other tests, this one closes the panel from inside its
    // own callback, so the panel has to survive being removed while it handles the key.
    HouseAdPanel::Open("orb", false, [this] {
        ++closeTaps;
        HouseAdPanel::CloseOpen();
    });
    Frame(HouseAdPanel::TAP_DELAY);
    // True means the event was consumed, which is why the popup opened earlier must still be there
    // afterwards.
    EXPECT_TRUE(ui.UICallback(kvUI::BACK_EVENT, kvUITypes::BACK));
    EXPECT_EQ(closeTaps, 1);
    EXPECT_EQ(HouseAdPanel::GetOpen(), nullptr);
    EXPECT_FALSE(ui.HasBackInterceptor()) << "the panel gives the key back when it goes";
    EXPECT_TRUE(kvUIPopup::IsAnyPopupOpened()) << "the popup under the ad stays";
    // The open state of popups is read through static functions, so this one is closed before it
    // can reach another test.
    kvUIPopup::ForceCloseAllPopups();
}

TEST_F(HouseAdPanelTest, TakesNoTapAndNoBackKeyInItsFirstHalfSecond) {
    kvUI ui;
    AddGameButton(0);
    HouseAdPanel* panel = HouseAdPanel::Open("orb", false, [this] { ++closeTaps; });
    ASSERT_NE(panel, nullptr);
    // A press that began before the ad and ends on its close button, then quick taps.
    Down(CloseButtonCentre());
    // The frames up to the back key are four of 1/60 s, about 0.07 s in all, so every press here
    // falls inside the delay.
    Frame();
    Up(CloseButtonCentre());
    Frame();
    Tap(CloseButtonCentre());
    EXPECT_TRUE(ui.UICallback(kvUI::BACK_EVENT, kvUITypes::BACK)) << "the key still goes no further";
    EXPECT_EQ(closeTaps, 0);
    EXPECT_EQ(gameTaps, 0) << "nor does the tap reach the game under the ad";
    EXPECT_FALSE(panel->TakesTaps());

    // A finger already down when the delay ends does not close it either.
    Down(CloseButtonCentre());
    // The whole delay passes in this single frame while the finger stays down. Time alone is
    // therefore not enough: the panel also waits for the release and one more frame.
    Frame(HouseAdPanel::TAP_DELAY);
    EXPECT_FALSE(panel->TakesTaps()) << "not while the early finger is down";
    Up(CloseButtonCentre());
    Frame();
    EXPECT_EQ(closeTaps, 0);
    EXPECT_TRUE(panel->TakesTaps());

    Tap(CloseButtonCentre());
    EXPECT_EQ(closeTaps, 1);
    EXPECT_TRUE(ui.UICallback(kvUI::BACK_EVENT, kvUITypes::BACK));
    // The callback leaves the panel open, so the tap and the back key each count once.
    EXPECT_EQ(closeTaps, 2);
    EXPECT_EQ(gameTaps, 0);
}

TEST_F(HouseAdPanelTest, SaysItIsAnAdvertisementAtTheTopInTheCanvas) {
    HouseAdPanel* panel = HouseAdPanel::Open("hex", false, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* label = dynamic_cast<kvLabel*>(panel->getChildByName("house_ad label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), loc->GetText(HouseAdPanel::AD_LABEL_ID));
    // The equality above would also hold if the lookup merely gave back the id, so this check
    // rules that out.
    EXPECT_NE(label->getString(), HouseAdPanel::AD_LABEL_ID) << "a text of the table";
    const engine::Rect box = label->getBoundingBox();
    const engine::Rect close = panel->GetCloseButton()->getBoundingBox();
    EXPECT_GE(box.getMinX(), 2);
    EXPECT_LE(box.getMaxX(), close.getMinX() - 2) << "clear of the close button";
    EXPECT_LE(box.getMaxY(), PixelRenderer::CANVAS_HEIGHT - 2);
    EXPECT_GE(box.getMinY(), close.getMinY() - 1) << "level with the close button";
    const engine::Node* frame = panel->getChildByName("house_ad frame");
    ASSERT_NE(frame, nullptr);
    // Canvas y grows upwards, so the label's lowest edge has to be at or above the frame's highest
    // one.
    EXPECT_GE(box.getMinY(), frame->getBoundingBox().getMaxY()) << "above the frame, not on its border";
    EXPECT_GE(close.getMinY(), frame->getBoundingBox().getMaxY());
}

TEST_F(HouseAdPanelTest, MutedWhenAskedOrWhenTheGameSoundIsOff) {
    struct Case {
        bool networkMuted;
        bool gameSound;
        bool muted;
    };
    // The ad is heard in just one of the four combinations: the network is not muted and the game
    // sound is on.
    const Case cases[] = {
        {false, true, false}, {true, true, true}, {false, false, true}, {true, false, true}};
    engine::SpriteFrame* soundOn = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("sound.png");
    engine::SpriteFrame* soundOff =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName("sound_off.png");
    ASSERT_TRUE(soundOn && soundOff);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "network muted " << c.networkMuted << ", game sound " << c.gameSound);
        // Set before Open, so that the panel starts with this case's sound setting.
        save.Sound = c.gameSound;
        HouseAdPanel* panel = HouseAdPanel::Open("hex", c.networkMuted, nullptr);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->IsMuted(), c.muted);
        // Comparing two booleans checks both directions: a muted ad has no sound id, and an
        // audible one must have one.
        EXPECT_EQ(panel->GetSoundId() >= 0, !c.muted) << "the ad's sound plays exactly when not muted";
        auto* icon = dynamic_cast<engine::Sprite*>(panel->getChildByName("house_ad sound"));
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isFrameDisplayed(c.muted ? soundOff : soundOn));
        HouseAdPanel::CloseOpen();
    }
}

TEST_F(HouseAdPanelTest, PromotesTheAskedGameOrAnotherOfTheList) {
    EXPECT_EQ(HouseAdPanel::Open("orb", false, nullptr)->GetGame(), "orb");
    // A second ad replaces the first and holds one layer only.
    HouseAdPanel* second = HouseAdPanel::Open("house", false, nullptr);
    EXPECT_EQ(HouseAdPanel::GetOpen(), second);
    // Exactly one layer is left, so the replaced panel gave its own back although nobody called
    // CloseOpen for it.
    EXPECT_EQ(layers.GetLayers(), std::vector<int>{second->GetLayer()});
    const std::string promoted = second->GetGame();
    EXPECT_TRUE(promoted == "hex" || promoted == "orb") << promoted << " is not one of the other games";
    auto* name = dynamic_cast<engine::Label*>(second->getChildByName("house_ad name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), promoted == "hex" ? "Hexa Drop" : "Orbitals");
    HouseAdPanel::CloseOpen();
    EXPECT_TRUE(layers.GetLayers().empty());
}

// The desktop ad network in manual mode with the panel as its presenter, the way the program
// connects them: the network's time passes with the frames.
class HouseAdNetwork : public HouseAdPanelTest {
  protected:
    void SetUp() override {
        HouseAdPanelTest::SetUp();
        if (IsSkipped()) return;
        kvAds::AdMobId = "app";
        kvAds::InterstitialId = "interstitial-unit";
        kvAdAdMobFirebase::SetSDK(&network);
        // A static flag, cleared so that a failed start in another test cannot carry over into
        // this one.
        kvAdBase::_global_init_failed = false;
        network.SetHouseGames({"hex", "orb"});
        network.SetAdDuration(5);
        // One function serves both opening and closing. The panel's close button only tells the
        // network, and the network then calls back here with open false, which removes the panel.
        network.SetPresenter([this](const HouseAd& ad, bool open) {
            HouseAdPanel::Present(ad.game, ad.muted, open, [this] { network.CloseAd(); });
        });
        ads = std::make_unique<kvAds>();
        ads->SetEventFunction([this](kvAdsEvent event, kvAdType type) {
            if (event == KVADS_EVENT_CLOSED_AD && type == KVAD_INTERSTITIAL) ++closedEvents;
        });
        ads->Install();
        // The network's clock moves before the ads are updated, so whatever it finishes in a frame
        // can be noticed in the same frame.
        onFrame = [this](float dt) {
            network.GetExecutor().Advance(dt);
            ads->Update(dt);
        };
    }
    void TearDown() override {
        if (!IsSkipped()) {
            onFrame = nullptr;
            ads.reset();
            // The ads go first, while the network they use still works; then its executor stops,
            // and the static SDK pointer is cleared before the network member is destroyed.
            network.GetExecutor().Stop();
            kvAdAdMobFirebase::SetSDK(nullptr);
            kvAds::AdMobId.clear();
            kvAds::InterstitialId.clear();
        }
        HouseAdPanelTest::TearDown();
    }
    void Run(float seconds) {
        // Counts whole frames of 1/60 s: 0.5 gives 30 frames and 0.2 gives 12.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            Frame();
    }
    kvAdBase* Interstitial() const { return ads->Ad(KVAD_INTERSTITIAL); }
    // Loads and shows an interstitial; true once its panel is on the canvas.
    bool ShowOne() {
        Interstitial()->Load();
        Run(0.5f);
        // Loading gets half a second. An ad that is not ready by then is reported as false and
        // never shown.
        if (Interstitial()->GetState() != KVAD_LOADED_AD) return false;
        Interstitial()->Show();
        Run(0.5f);
        return HouseAdPanel::GetOpen() != nullptr;
    }

    DesktopAdNetwork network{AdExecutor::Mode::MANUAL};
    std::unique_ptr<kvAds> ads;
    int closedEvents = 0;
};

TEST_F(HouseAdNetwork, TheCloseButtonEndsTheAd) {
    AddGameButton(0);
    ASSERT_TRUE(ShowOne());
    EXPECT_EQ(HouseAdPanel::GetOpen()->GetGame(), network.GetAdOnScreen()->game);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_SHOWING_AD);
    Run(HouseAdPanel::TAP_DELAY);
    Tap({64, 40});
    EXPECT_TRUE(network.IsAdOnScreen()) << "a tap beside the close button is not a close";
    Tap(CloseButtonCentre());
    // Twelve frames for the close to go from the button through the network to the panel and the
    // closed event.
    Run(0.2f);
    EXPECT_FALSE(network.IsAdOnScreen());
    EXPECT_EQ(HouseAdPanel::GetOpen(), nullptr);
    EXPECT_EQ(closedEvents, 1);
    EXPECT_EQ(gameTaps, 0);
    Tap({64, 40});
    EXPECT_EQ(gameTaps, 1);
}

TEST_F(HouseAdNetwork, TheAdClosesByItselfAfterItsTime) {
    ASSERT_TRUE(ShowOne());
    // ShowOne has already used up to 0.5 s of the ad's 5, so it is now at 4 to 4.5 s and must
    // still be open; one more second takes it to at least 5.
    Run(4);
    EXPECT_NE(HouseAdPanel::GetOpen(), nullptr);
    Run(1);
    EXPECT_EQ(HouseAdPanel::GetOpen(), nullptr);
    EXPECT_EQ(closedEvents, 1);
    EXPECT_TRUE(layers.GetLayers().empty());
}

// The program's way: the network keeps no clock, the panel ends the ad in game time.
TEST_F(HouseAdNetwork, ThePanelEndsTheAdAfterItsGameTime) {
    // Without a duration the network never ends the ad by itself, so the 5 seconds given to
    // Present below are what closes it.
    network.SetAdDuration(std::nullopt);
    network.SetPresenter([this](const HouseAd& ad, bool open) {
        HouseAdPanel::Present(
            ad.game, ad.muted, open, [this] { network.CloseAd(); }, 5);
    });
    ASSERT_TRUE(ShowOne());
    Run(4);
    EXPECT_NE(HouseAdPanel::GetOpen(), nullptr);
    // Brings the ad to between 5.2 and 5.7 s, past its 5 and with a few frames left for the close
    // to pass through the network.
    Run(1.2f);
    EXPECT_EQ(HouseAdPanel::GetOpen(), nullptr);
    EXPECT_FALSE(network.IsAdOnScreen());
    EXPECT_EQ(closedEvents, 1);
    EXPECT_TRUE(layers.GetLayers().empty());
}

TEST_F(HouseAdNetwork, TheNetworksMutingReachesThePanel) {
    // Set before the ad is shown, because the muting reaches the panel through the HouseAd handed
    // to the presenter.
    network.SetMuted(true);
    ASSERT_TRUE(ShowOne());
    EXPECT_TRUE(HouseAdPanel::GetOpen()->IsMuted());
    EXPECT_EQ(HouseAdPanel::GetOpen()->GetSoundId(), -1);
}

} // namespace

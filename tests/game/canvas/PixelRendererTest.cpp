/*
 * Checks how a 128 by 192 pixel canvas is scaled onto the screen, how nodes are snapped to its
 * pixels when drawn, and how touches reach the buttons on it. The drawing tests add nodes, run
 * Frame() and read single canvas pixels back with Pixel(). The routing tests build a menu of
 * buttons that record their names when activated, send touches given in canvas pixels, and compare
 * the recorded names. Frame() has to run after the nodes are set up and before pixels are read or
 * touches sent.
 */
#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

#include <cmath>
#include <string>
#include <vector>

using canvastest::BACKGROUND_PIXEL;
using canvastest::CanvasFixture;
using canvastest::WhiteSprite;

namespace {

// A screen size with the expected scale and the two whole ratios it comes from, sx for the width
// and sy for the height.
struct ScaleCase {
    int width, height;
    int scale, sx, sy;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Each ratio is the screen side divided by the canvas side with the fraction dropped, and the
// smaller one is the scale. For 720 x 1280 that is 720 / 128 = 5 and 1280 / 192 = 6, so the scale
// is 5. The out-parameters start at -1, which no case expects, so a ratio left unwritten fails the
// test.
TEST_P(ScaleTest, SmallerWholeRatioNeverBelowOne) {
    const ScaleCase& c = GetParam();
    int sx = -1, sy = -1;
    EXPECT_EQ(PixelRenderer::ComputeScale(c.width, c.height, &sx, &sy), c.scale);
    EXPECT_EQ(sx, c.sx);
    EXPECT_EQ(sy, c.sy);
}

// The last three rows have a ratio of 0: the scale is raised to 1 while sx and sy still report the
// 0. A width of -5 also gives 0, not a negative ratio.
INSTANTIATE_TEST_SUITE_P(Screens, ScaleTest,
                         ::testing::Values(ScaleCase{720, 1280, 5, 5, 6}, ScaleCase{1080, 1920, 8, 8, 10},
                                           ScaleCase{1280, 720, 3, 10, 3}, ScaleCase{128, 192, 1, 1, 1},
                                           ScaleCase{100, 150, 1, 0, 0}, ScaleCase{0, 0, 1, 0, 0},
                                           ScaleCase{-5, 300, 1, 0, 1}));

class Renderer : public CanvasFixture {};

// The log shows the scale and then both ratios. The expected position is the middle of a 720 x
// 1280 frame.
TEST_F(Renderer, CanvasIsCentredAtTheWholeScaleAndLogged) {
    engine::LogCapture log;
    renderer->OnResolutionChange();
    EXPECT_TRUE(log.contains("ScreenPix per PixPix: 5 (5 6)"));
    engine::Sprite* sprite = renderer->GetCanvas()->getSprite();
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(360, 640));
    EXPECT_FLOAT_EQ(sprite->getScale(), 5);
    EXPECT_EQ(renderer->GetScale(), 5);
    EXPECT_EQ(renderer->GetCanvas()->getParent(), scene.get());
    EXPECT_EQ(renderer->GetMain()->getParent(), scene.get());
    // The main node stays in the scene but hidden, so its content is seen only through the canvas
    // and not a second time at screen size.
    EXPECT_FALSE(renderer->GetMain()->isVisible());
    // One canvas only: the old one leaves the scene.
    EXPECT_EQ(scene->getChildrenCount(), 2u);
}

// A frame of 0 x 0 must leave both the canvas object and its scale alone. The next real size
// replaces the canvas: 1080 / 128 gives 8, and the centre moves to (540, 960).
TEST_F(Renderer, ZeroSizeFrameKeepsThePlacedCanvas) {
    engine::RenderTexture* before = renderer->GetCanvas();
    view.setFrameSize(0, 0);
    renderer->OnResolutionChange();
    EXPECT_EQ(renderer->GetCanvas(), before);
    EXPECT_EQ(renderer->GetScale(), 5);
    view.setFrameSize(1080, 1920);
    renderer->OnResolutionChange();
    EXPECT_NE(renderer->GetCanvas(), before);
    EXPECT_EQ(renderer->GetScale(), 8);
    EXPECT_EQ(renderer->GetCanvas()->getSprite()->getPosition(), engine::Vec2(540, 960));
}

TEST_F(Renderer, World2PixRoundTrips) {
    // At scale 5 the canvas covers x 40..680 and y 160..1120.
    EXPECT_EQ(renderer->World2Pix({40, 160}), engine::Vec2(0, 0));
    // The left edge is 360 - 64 * 5 = 40 and the bottom edge 640 - 96 * 5 = 160. The far corner
    // then maps to (680 - 40) / 5 = 128 and (1120 - 160) / 5 = 192.
    EXPECT_EQ(renderer->World2Pix({680, 1120}), engine::Vec2(128, 192));
    // The last point lies outside the canvas on both axes, so the conversion must not clamp.
    for (engine::Vec2 p : {engine::Vec2(0.5f, 0.5f), engine::Vec2(63.5f, 95.5f), engine::Vec2(127.5f, 191.5f),
                           engine::Vec2(-3, 200)}) {
        engine::Vec2 back = renderer->World2Pix(ScreenOf(p.x, p.y));
        EXPECT_NEAR(back.x, p.x, 1e-4) << p.x;
        EXPECT_NEAR(back.y, p.y, 1e-4) << p.y;
    }
}

// Each node's position is rounded down before it is added to its parent's. Rounding only the sum
// would give 20.6 + 10.7 = 31.3 and 30.9 + 0.2 = 31.1, which puts the dot at (31, 31) instead of
// (30, 30).
TEST_F(Renderer, NodesAreDrawnAtWholePixelsAndKeepTheirPositions) {
    engine::Node* group = engine::Node::create();
    group->setPosition(20.6f, 30.9f);
    renderer->addChild(group, 0);
    engine::Sprite* dot = WhiteSprite(2, 1);
    dot->setPosition(10.7f, 0.2f);
    group->addChild(dot);
    EXPECT_EQ(group->getAnchorPoint(), engine::Vec2(0, 0));
    Frame();
    // 20 + 10 = 30 and 30 + 0 = 30, whatever the fractions.
    EXPECT_EQ(Pixel(30, 30), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(Pixel(31, 30), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(Pixel(29, 30), BACKGROUND_PIXEL);
    EXPECT_EQ(Pixel(32, 30), BACKGROUND_PIXEL);
    EXPECT_EQ(Pixel(30, 31), BACKGROUND_PIXEL);
    EXPECT_EQ(Pixel(0, 0), BACKGROUND_PIXEL);
    // Snapping is for drawing only. If the rounded values stayed in the nodes, slow movement in
    // steps below one pixel would never add up.
    EXPECT_EQ(dot->getPosition(), engine::Vec2(10.7f, 0.2f));
    EXPECT_EQ(group->getPosition(), engine::Vec2(20.6f, 30.9f));
    // Anchors stay forced to the bottom-left corner.
    EXPECT_EQ(dot->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_FALSE(renderer->GetMain()->isVisible());
}

// Cutting the fraction off would turn -0.5 and -0.25 into 0 and show both dots on the canvas edge,
// where the two pixels are read.
TEST_F(Renderer, NegativeFractionsSnapDownward) {
    engine::Sprite* dot = WhiteSprite(1, 1);
    dot->setPosition(4.0f, -0.5f); // y snaps to -1: off the canvas
    renderer->addChild(dot, 0);
    engine::Sprite* other = WhiteSprite(1, 1);
    other->setPosition(-0.25f, 5.0f); // x snaps to -1
    renderer->addChild(other, 0);
    Frame();
    EXPECT_EQ(Pixel(4, 0), BACKGROUND_PIXEL);
    EXPECT_EQ(Pixel(0, 5), BACKGROUND_PIXEL);
}

// Half of the width 21.8 counts as 10, not 10.9. The default centre is 64, the middle of the
// canvas, which gives 54. A centre passed in keeps its own fraction: 30.5 - 10 = 20.5.
TEST_F(Renderer, CenterXUsesWholeWidths) {
    engine::Node* node = engine::Node::create();
    node->setContentSize({21.8f, 4});
    renderer->CenterX(node);
    EXPECT_EQ(node->getPositionX(), 64 - 10);
    renderer->CenterX(node, 30.5f);
    EXPECT_EQ(node->getPositionX(), 30.5f - 10);
}

// The first pair of numbers is the offscreen place and the second the onscreen one. Layout() also
// attaches the node to the main node and sets its anchor.
TEST_F(Renderer, LayoutFilesAbsoluteCanvasPlaces) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("placed");
    renderer->Layout(node, -23, 52, 20, 52, kvUILayout::POS_KEEP_Y);
    EXPECT_EQ(node->getParent(), renderer->GetMain());
    EXPECT_EQ(node->getAnchorPoint(), engine::Vec2(0, 0));
    // One layout is looked up as vertical and the other as horizontal; both must be found
    // whichever orientation is asked for.
    kvUILayout* on = node->_FindLayoutByName("onscreen", ORIENTATION_V);
    kvUILayout* off = node->_FindLayoutByName("offscreen", ORIENTATION_H);
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->position, engine::Vec2(20, 52));
    EXPECT_EQ(off->position, engine::Vec2(-23, 52));
    EXPECT_TRUE(on->Has(kvUILayout::POS_ABSOLUTE) && on->Has(kvUILayout::POS_KEEP_Y));
    // "offscreen" went in first, so it is the current one.
    EXPECT_EQ(node->GetCurrentLayout(ORIENTATION_V)->name, "offscreen");
    // Keep-y leaves the height to the node.
    EXPECT_EQ(node->getPosition(), engine::Vec2(-23, 0));
}

// ---- touch routing ----

class Routing : public CanvasFixture {
  protected:
    // A layoutable menu at the canvas origin holding buttons of 10 x 10 pixels.
    void SetUp() override {
        // The base set-up has to come first, because the menu is added to the renderer.
        CanvasFixture::SetUp();
        menu = kvUILayoutableMenu::create("menu");
        renderer->addChild(menu, 11);
    }

    // The callback takes the name by value, since it runs long after this call has returned. It
    // records the name before it calls the hook, so the record is complete even when the hook
    // removes the buttons.
    kvUILayoutableMenuItemSprite* AddButton(engine::Vec2 at, int margin, std::string name) {
        auto* button = kvUILayoutableMenuItemSprite::create(WhiteSprite(10, 10), nullptr,
                                                            [this, name](engine::MenuItem*) {
                                                                activated.push_back(name);
                                                                if (onActivate) onActivate(name);
                                                            });
        button->touchMargin = margin;
        button->setPosition(at);
        menu->addChild(button);
        return button;
    }

    kvUILayoutableMenu* menu = nullptr;
    // Names in the order of activation. Tests that tap more than once clear it in between.
    std::vector<std::string> activated;
    // Extra action for a test to run inside a button's callback; empty unless the test sets it.
    std::function<void(const std::string&)> onActivate;
};

TEST_F(Routing, TapOnAButtonActivatesItOnce) {
    AddButton({20, 30}, 1, "a");
    Frame();
    Tap({25.5f, 35.5f});
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
    Frame();
    EXPECT_EQ(activated.size(), 1u);
}

// The margin is inclusive: with 4, a touch at 20.5 - 4 = 16.5 still counts and one at 15.5 does
// not. The y of 35.5 is the middle of the button, so only x decides.
TEST_F(Routing, TouchMarginCountsWholePixelsOutsideTheEdge) {
    AddButton({20, 30}, 4, "a");
    Frame();
    struct Case {
        float x;
        bool activates;
    };
    // The button's box runs from 20.5 to 30.5 (the root's half-pixel); points 4 and 5 outside it.
    for (Case c : {Case{16.5f, true}, Case{15.5f, false}, Case{34.5f, true}, Case{35.5f, false}}) {
        activated.clear();
        Tap({c.x, 35.5f});
        EXPECT_EQ(activated.size(), c.activates ? 1u : 0u) << c.x;
    }
}

// Moving onto the button selects it, yet lifting there activates nothing, because the touch has to
// begin on a button as well.
TEST_F(Routing, LiftOverAButtonAfterStartingOnEmptyCanvasDoesNothing) {
    kvUILayoutableMenuItemSprite* button = AddButton({20, 30}, 1, "a");
    Frame();
    Down({80.5f, 100.5f});
    Frame();
    Move({25.5f, 35.5f});
    Frame();
    EXPECT_TRUE(button->isSelected());
    Up({25.5f, 35.5f});
    Frame();
    Frame();
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(button->isSelected());
}

TEST_F(Routing, DraggingOffAButtonReleasesItWithoutActivation) {
    kvUILayoutableMenuItemSprite* button = AddButton({20, 30}, 1, "a");
    Frame();
    Down({25.5f, 35.5f});
    Frame();
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(renderer->IsTouchBeganOnButton());
    // x = 60.5 is far beyond the button's right edge of 30.5 and its margin of 1, so the selection
    // has to go before the finger is lifted.
    Move({60.5f, 35.5f});
    Frame();
    EXPECT_FALSE(button->isSelected());
    Up({60.5f, 35.5f});
    Frame();
    Frame();
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(renderer->IsTouching());
    EXPECT_FALSE(renderer->IsTouchBeganOnButton());
}

// Touch positions keep their fractions, unlike the positions at which nodes are drawn.
TEST_F(Routing, HeldTouchIsReportedInCanvasPixels) {
    Frame();
    Down({40.25f, 60.75f});
    Frame();
    ASSERT_TRUE(renderer->IsTouching());
    EXPECT_NEAR(renderer->GetTouch().GetLastPosition().x, 40.25f, 1e-4);
    EXPECT_NEAR(renderer->GetTouch().GetFirstPosition().y, 60.75f, 1e-4);
    Up({40.25f, 60.75f});
    Frame();
    Frame();
    EXPECT_FALSE(renderer->IsTouching());
}

// The point tapped lies inside both buttons. The one added first takes the touch, and routing goes
// on to the next only if the action asks for it while it runs.
TEST_F(Routing, OverlappingButtonsActivateTheFirstUnlessItPassesThrough) {
    AddButton({20, 30}, 0, "first");
    AddButton({22, 32}, 0, "second");
    Frame();
    Tap({25.5f, 35.5f});
    EXPECT_EQ(activated, std::vector<std::string>{"first"});

    activated.clear();
    onActivate = [this](const std::string& name) {
        if (name == "first") renderer->SetPassThrough(true);
    };
    Tap({25.5f, 35.5f});
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(activated, (std::vector<std::string>{"first", "second"}));
}

// Tells when the engine deleted it (with its parent button).
class DeathFlag : public engine::Node {
  public:
    explicit DeathFlag(bool& flag) : _flag(flag) {}
    ~DeathFlag() override { _flag = true; }

  private:
    // Must outlive the node, since the destructor writes to it.
    bool& _flag;
};

TEST_F(Routing, ButtonRemovedInsideItsOwnActionIsSafe) {
    kvUILayoutableMenuItemSprite* button = AddButton({20, 30}, 0, "doomed");
    bool deleted = false;
    auto* flag = new DeathFlag(deleted);
    // Gives up the test's own hold on the node, so that its life depends on the button alone.
    flag->autorelease();
    button->addChild(flag);
    std::string seenName;
    // Replaces the callback from AddButton(), so nothing is added to the list of names here. The
    // button itself was never given a name, which is why "alive" is expected.
    button->setCallback([&](engine::MenuItem* item) {
        item->removeFromParent();
        // Still alive here: the item is held through its own action.
        seenName = item->getName().empty() ? "alive" : item->getName();
    });
    Frame();
    Tap({25.5f, 35.5f});
    EXPECT_EQ(seenName, "alive");
    EXPECT_EQ(menu->getChildrenCount(), 0u);
    EXPECT_TRUE(deleted); // released once routing let go, not kept for ever
}

// The first action empties the menu and then lets the touch pass on. Routing must notice that the
// second button has left the menu, although it lay under the same touch.
TEST_F(Routing, ButtonsRemovedByAPassingActionAreNotActivated) {
    AddButton({20, 30}, 0, "first");
    AddButton({22, 32}, 0, "second");
    onActivate = [this](const std::string& name) {
        if (name != "first") return;
        menu->removeAllChildren();
        renderer->SetPassThrough(true);
    };
    Frame();
    Tap({25.5f, 35.5f});
    EXPECT_EQ(activated, std::vector<std::string>{"first"});
}

struct SkipCase {
    const char* name;
    bool menuVisible;
    bool menuEnabled;
    bool buttonVisible;
    bool activates;
};

// Adds parameters to a fixture that is already a test class, which is what WithParamInterface is
// for.
class RoutingSkips : public Routing, public ::testing::WithParamInterface<SkipCase> {};

// The "shown" row is the control: it proves that this tap does activate the button when nothing is
// hidden or disabled. Each other row changes one flag.
TEST_P(RoutingSkips, HiddenOrDisabledBranchesTakeNoTouch) {
    const SkipCase& c = GetParam();
    kvUILayoutableMenuItemSprite* button = AddButton({20, 30}, 1, "a");
    menu->setVisible(c.menuVisible);
    menu->setEnabled(c.menuEnabled);
    button->setVisible(c.buttonVisible);
    Frame();
    Tap({25.5f, 35.5f});
    EXPECT_EQ(activated.size(), c.activates ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutingSkips,
                         ::testing::Values(SkipCase{"shown", true, true, true, true},
                                           SkipCase{"menu_hidden", false, true, true, false},
                                           SkipCase{"menu_disabled", true, false, true, false},
                                           SkipCase{"button_hidden", true, true, false, false}),
                         [](const ::testing::TestParamInfo<SkipCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace

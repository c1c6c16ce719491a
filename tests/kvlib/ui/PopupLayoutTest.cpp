/*
 * Opens popups on the 128 x 192 canvas of PopupFixture and measures where panel, text, buttons and
 * extra nodes end up. A test sets the popup's fields in the callback given to OpenPopup, which
 * runs before the popup is opened and laid out. It then reads the computed rest and start
 * positions at once, or the real boxes after 30 frames, when the opening slide is over. Expected
 * sizes are fractions of the canvas, while the screen shape set with Resize decides which width
 * fraction applies. Popups opened in loops are closed with Close(true), so the next one opens
 * alone.
 */
#include "PopupTestEnv.h"

#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvSwipe.h"

#include <cmath>

namespace {

using uitest::PopupFixture;
using uitest::TestCanvas;

class PopupLayout : public PopupFixture {
  protected:
    // The box is gathered over the node and its descendants, as the content node and the button
    // menu are containers whose extent comes from their children.
    static engine::Rect WorldBox(engine::Node* node) {
        engine::Rect box;
        kvNodeUtils::ComputeBoundingBoxRecursively(node, box, true);
        return box;
    }
};

TEST_F(PopupLayout, MiddlePopupRestsCentredWithItsContentCentredInThePanel) {
    kvUIPopup* popup = OpenPopup("mid", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->text = "Hello"; });
    // Half a second, enough for the opening slide to end; before that the world boxes would be
    // those of a moving panel.
    Frames(30);
    engine::Rect panel = kvNodeUtils::GetWorldBoundingBox(popup->GetPanelNode());
    EXPECT_NEAR(panel.size.width, 0.96f * TestCanvas::WIDTH, 1e-3f); // portrait: outerWidthV
    // A tolerance of one pixel allows for positions that are rounded down.
    EXPECT_NEAR(panel.getMidX(), TestCanvas::WIDTH / 2, 1);
    EXPECT_NEAR(panel.getMidY(), TestCanvas::HEIGHT / 2, 1);
    engine::Rect content = WorldBox(popup->GetContentNode());
    EXPECT_NEAR(content.getMidY(), panel.getMidY(), 1);
    EXPECT_LT(panel.getMinY(), content.getMinY());
    EXPECT_GT(panel.getMaxY(), content.getMaxY());
    // The text stands above the button row.
    engine::Rect text = kvNodeUtils::GetWorldBoundingBox(popup->GetTextLabel());
    engine::Rect buttons = WorldBox(popup->GetButtonsMenu());
    EXPECT_GT(text.getMinY(), buttons.getMaxY());
    EXPECT_EQ(popup->GetTextLabel()->getString(), "Hello");
}

// Compares where the panel comes to rest with where its slide begins. POPUP_TOP has to be the
// first case, because POPUP_TOP_OFFSET is measured against its rest height.
TEST_F(PopupLayout, PlacementKindsSetRestAndStart) {
    struct Case {
        int32_t position;
        float offset;
    };
    float topRest = 0;
    for (Case c : {Case{POPUP_TOP, 0}, Case{POPUP_TOP_OFFSET, 0.25f}, Case{POPUP_BOTTOM, 0},
                   Case{POPUP_MIDDLE_OFFSET, -0.5f}, Case{POPUP_MIDDLE_OFFSET, 0.5f}}) {
        kvUIPopup* popup = OpenPopup("p", kvUIPopupButtons::Ok, [&](kvUIPopup* p) {
            p->position = c.position;
            p->positionOffset = {0, c.offset};
        });
        // Both positions are known as soon as the popup is open, so no frames are run here.
        engine::Vec2 rest = popup->GetPanelRestPosition(), start = popup->GetPanelStartPosition();
        float height = popup->GetPanelNode()->getContentSize().height;
        switch (c.position) {
        case POPUP_TOP:
            topRest = rest.y;
            EXPECT_GT(start.y, rest.y);
            EXPECT_GE(start.y, TestCanvas::HEIGHT - 1); // comes from above the canvas
            break;
        case POPUP_TOP_OFFSET:
            // For this kind the offset is a fraction of the canvas height, counted downwards: 0.25
            // x 192 is 48 pixels below the plain top position.
            EXPECT_NEAR(rest.y, topRest - 0.25f * TestCanvas::HEIGHT, 1);
            break;
        case POPUP_BOTTOM:
            EXPECT_LT(rest.y, TestCanvas::HEIGHT / 4);
            EXPECT_LT(start.y, 0); // comes from below
            break;
        default:
            // The sign of the offset picks the side the panel comes from: a negative one starts at
            // the rest height mirrored at y = 0, a positive one above the canvas.
            if (c.offset < 0)
                EXPECT_NEAR(start.y, -rest.y, 1); // both rounded down
            else
                EXPECT_GT(start.y, TestCanvas::HEIGHT);
            // Here the offset is a fraction of the panel's own height. The position is the panel's
            // bottom edge, so -0.5 rests it at 96 - height, with its top on the middle line, and
            // 0.5 rests its bottom there.
            EXPECT_NEAR(rest.y, std::floor(TestCanvas::HEIGHT / 2 - height / 2 + c.offset * height), 1);
        }
        // Closing with true removes the popup at once, without a slide.
        popup->Close(true);
    }
}

// These two kinds have no placement of their own: start and rest stay equal, so nothing slides,
// and one message is logged per popup.
TEST_F(PopupLayout, UnsupportedPlacementKindsKeepTheBase) {
    for (int32_t kind : {3, 6}) {
        kvUIPopup* popup = OpenPopup("odd", kvUIPopupButtons::Ok, [&](kvUIPopup* p) { p->position = kind; });
        EXPECT_EQ(popup->GetPanelRestPosition(), popup->GetPanelStartPosition());
        popup->Close(true);
    }
    EXPECT_EQ(logs.count("Unhandled position"), 2u);
}

TEST_F(PopupLayout, PanelWidthFollowsOrientationAndWideScreens) {
    struct Case {
        engine::Size screen;
        float wide;
        float expected;
    };
    // The screen shape picks the fraction, but the result is a share of the canvas, which stays
    // 128 wide: 0.8 gives 102.4. A wide value of -1 means none is set, so the 2:1 screen falls
    // back to the landscape width.
    const Case cases[] = {
        {{640, 960}, -1, 0.8f},   // portrait
        {{960, 640}, -1, 0.7f},   // landscape, 1.5:1
        {{1280, 640}, -1, 0.7f},  // 2:1 without a wide value
        {{1280, 640}, 0.6f, 0.6f} // 2:1 with one
    };
    for (const Case& c : cases) {
        Resize(c.screen.width, c.screen.height);
        kvUIPopup* popup = OpenPopup("w", kvUIPopupButtons::Ok, [&](kvUIPopup* p) {
            p->outerWidthV = 0.8f;
            p->outerWidthH = 0.7f;
            p->outerWidthWide = c.wide;
        });
        EXPECT_NEAR(kvNodeUtils::GetWorldBoundingBox(popup->GetPanelNode()).size.width,
                    c.expected * TestCanvas::WIDTH, 1e-3f)
            << c.screen.width << "x" << c.screen.height;
        popup->Close(true);
    }
}

// The limit is 0.5 x 192 = 96 pixels. The node and the margins alone need 300 + 11.52, so the
// scale has to end below 0.31 even before the buttons are counted.
TEST_F(PopupLayout, TallContentIsScaledDownToTheHeightLimit) {
    for (bool scrollable : {false, true}) {
        engine::Node* tall = engine::Node::create();
        tall->setContentSize({50, 300});
        kvUIPopup* popup = OpenPopup("tall", kvUIPopupButtons::Ok, [&](kvUIPopup* p) {
            p->additionalNode = tall;
            p->maxHeightFraction = 0.5f;
            p->scrollable = scrollable;
            // Scrolling is valid only together with borders above the inner content, so the two
            // flags are switched as a pair.
            p->bordersAboveInner = scrollable;
        });
        float scale = popup->GetContentNode()->getScaleX();
        EXPECT_LT(scale, 1);
        // The scale is the limit over the unscaled height: the box plus three margins of 2 %.
        float unscaled =
            WorldBox(popup->GetContentNode()).size.height / scale + 3 * 0.02f * TestCanvas::HEIGHT;
        EXPECT_NEAR(scale, 0.5f * TestCanvas::HEIGHT / unscaled, 1e-3f);
        // Panel and content shrink by the same factor, otherwise the frame would no longer fit
        // what it holds.
        EXPECT_NEAR(popup->GetPanelNode()->getScaleX(), scale, 1e-6f);
        popup->Close(true);
    }
}

// The pitch is the distance between neighbouring buttons: a third of the panel width, but at least
// 1.05 button widths, and a cap of 0 means no cap. For buttons 30 wide that is max(40.96, 31.5) =
// 40.96, or 33 with a cap of 1.1.
TEST_F(PopupLayout, ButtonPitchAndItsCap) {
    for (float cap : {0.0f, 1.1f}) {
        kvUIPopup* popup =
            OpenPopup("row", kvUIPopupButtons::YesNo, [&](kvUIPopup* p) { p->maxButtonSpacing = cap; });
        engine::Node* yes = popup->GetButtonSprite(0);
        engine::Node* no = popup->GetButtonSprite(1);
        ASSERT_NE(no, nullptr);
        float width = std::max(yes->getContentSize().width, no->getContentSize().width);
        float pitch = std::max(0.96f * TestCanvas::WIDTH / 3, 1.05f * width);
        if (cap != 0) pitch = std::min(pitch, cap * width);
        EXPECT_NEAR(no->getPositionX() - yes->getPositionX(), pitch, 1) << cap;
        // The row is centred on the menu's origin, so the second of two buttons sits half a pitch
        // to the right, rounded down.
        EXPECT_EQ(no->getPositionX(), std::floor(pitch / 2));
        // Both buttons are sized to the wider label.
        EXPECT_EQ(yes->getContentSize(), no->getContentSize());
        popup->Close(true);
    }
}

TEST_F(PopupLayout, SingleButtonIsCentredByItsWidth) {
    kvUIPopup* popup = OpenPopup("one", kvUIPopupButtons::Ok);
    // The button is 45 wide, so the menu moves to 41.5 and the button itself stays at 0 inside it.
    EXPECT_EQ(popup->GetButtonsMenu()->getPositionX(), (TestCanvas::WIDTH - 45) / 2);
    EXPECT_EQ(popup->GetButtonSprite(0)->getPositionX(), 0);
    // An index past the last button gives null, as does index 0 of a popup without buttons.
    EXPECT_EQ(popup->GetButtonSprite(1), nullptr);
    kvUIPopup* none = OpenPopup("none", kvUIPopupButtons::None);
    EXPECT_EQ(none->GetButtonSprite(0), nullptr);
    EXPECT_TRUE(logs.contains("No buttons node?"));
}

TEST_F(PopupLayout, AdditionalNodeSitsBetweenButtonsAndText) {
    engine::Node* holder = engine::Node::create();
    scene->addChild(holder);
    engine::Node* extra = engine::Node::create();
    extra->setContentSize({40, 20});
    // Given a parent on purpose: the popup reports this in the log, then takes the node over into
    // its own content.
    holder->addChild(extra);
    kvUIPopup* popup = OpenPopup("extra", kvUIPopupButtons::Ok, [&](kvUIPopup* p) {
        p->additionalNode = extra;
        p->text = "Top";
    });
    EXPECT_TRUE(logs.contains("additional node already has a parent?"));
    EXPECT_EQ(extra->getParent(), popup->GetContentNode());
    engine::Rect node = kvNodeUtils::GetWorldBoundingBox(extra);
    // From bottom to top the order is buttons, extra node, text; edges may touch but not overlap.
    EXPECT_GE(node.getMinY(), WorldBox(popup->GetButtonsMenu()).getMaxY());
    EXPECT_GE(kvNodeUtils::GetWorldBoundingBox(popup->GetTextLabel()).getMinY(), node.getMaxY());
    EXPECT_EQ(extra->getPositionX(), 0);
}

TEST_F(PopupLayout, ResolutionChangeLaysOutAgainBeforeOtherListeners) {
    std::vector<std::string> order;
    // A local struct cannot use the test's local variables, so it reaches the list through a
    // pointer, which has to be set before the first resize.
    struct Probe : kvResolutionChangeListener {
        std::vector<std::string>* order;
        void OnResolutionChange() override { order->push_back("node"); }
    } probe;
    probe.order = &order;
    kvUIPopup* popup = OpenPopup("turn", kvUIPopupButtons::Ok, [&](kvUIPopup* p) {
        p->outerWidthH = 0.7f;
        p->onResolutionChange = [&] { order.push_back("popup"); };
    });
    Frames(30);
    EXPECT_NEAR(popup->GetPanelNode()->getContentSize().width, 0.96f * TestCanvas::WIDTH, 1e-3f);
    Resize(960, 640);
    // The probe exists before the popup is opened and is still told second. Other listeners can
    // therefore rely on the popup's new layout.
    EXPECT_EQ(order, (std::vector<std::string>{"popup", "node"}));
    EXPECT_NEAR(popup->GetPanelNode()->getContentSize().width, 0.7f * TestCanvas::WIDTH, 1e-3f);
    // After a resolution change the panel is put straight at its new rest position, without a
    // second slide.
    EXPECT_EQ(popup->GetPanelNode()->getPosition(), popup->GetPanelRestPosition());
}

TEST_F(PopupLayout, FullScreenBackgroundFadesToItsColour) {
    kvUIPopup* popup = OpenPopup("bg", kvUIPopupButtons::Ok, [](kvUIPopup* p) {
        p->fullScreenBgColor = {10, 20, 30, 180};
    });
    engine::Node* bg = popup->GetFullScreenBgNode();
    ASSERT_NE(bg, nullptr);
    // The colour's alpha is kept apart from its RGB part and shows up as the node's opacity, which
    // has reached 180 after a single frame.
    EXPECT_EQ(bg->getColor(), (engine::Color3B{10, 20, 30}));
    Frame();
    EXPECT_EQ(bg->getOpacity(), 180);
    kvUIPopup* bare = OpenPopup("bare", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->fullScreenBg = false; });
    EXPECT_EQ(bare->GetFullScreenBgNode(), nullptr);
}

TEST_F(PopupLayout, ScrollableContentTallerThanThePanelScrolls) {
    engine::Node* tall = engine::Node::create();
    tall->setContentSize({50, 400});
    kvUIPopup* popup = OpenPopup("scroll", kvUIPopupButtons::Ok, [&](kvUIPopup* p) {
        p->additionalNode = tall;
        p->scrollable = true;
        p->bordersAboveInner = true;
        // Ten times the canvas height is far above the 400 pixels of content, so the limit never
        // applies and the overflow is left to scrolling.
        p->maxHeightFraction = 10; // no scaling: the content must scroll
    });
    ASSERT_NE(popup->GetScrollController(), nullptr);
    // SWIPE_OFF means ready but not moving; content that fits gets SWIPE_DISABLED instead.
    EXPECT_EQ(popup->GetScrollController()->GetState(), SWIPE_OFF);
    EXPECT_EQ(popup->GetScrollController()->GetDirection(), SWIPE_VERTICAL);
    // Scrolling content is placed lower than the z order 4 it has when it fits.
    EXPECT_EQ(popup->GetContentNode()->getLocalZOrder(), 2);
    // It opens showing the top of its content, just under the top strip.
    Frames(30);
    float strip = popup->GetBordersNode()->getChildByName("top")->getContentSize().height;
    EXPECT_NEAR(WorldBox(popup->GetContentNode()).getMaxY(), TestCanvas::HEIGHT - 1 - strip, 1);
    float before = popup->GetContentNode()->getPositionY();
    engine::Vec2 at = TestCanvas::ToScreen({64, 96});
    view.Down(0, at);
    Frame();
    // Ten moves of 10 screen pixels, a frame for each so that the swipe follows the finger. At
    // scale 5 the whole drag is 20 canvas pixels upwards, and the content moves up with it.
    for (int i = 1; i <= 10; ++i) {
        view.Move(0, at + engine::Vec2(0, 10.0f * static_cast<float>(i)));
        Frame();
    }
    EXPECT_TRUE(popup->IsSwipeActive());
    EXPECT_GT(popup->GetContentNode()->getPositionY(), before);
}

// A controller is created even when nothing needs scrolling, but it stays disabled and the content
// keeps its normal z order.
TEST_F(PopupLayout, ScrollableContentThatFitsDoesNotScroll) {
    kvUIPopup* popup = OpenPopup("short", kvUIPopupButtons::Ok, [](kvUIPopup* p) {
        p->scrollable = true;
        p->bordersAboveInner = true;
    });
    EXPECT_EQ(popup->GetScrollController()->GetState(), SWIPE_DISABLED);
    EXPECT_EQ(popup->GetContentNode()->getLocalZOrder(), 4);
    EXPECT_FALSE(popup->IsSwipeActive());
    kvUIPopup* invalid =
        OpenPopup("invalid", kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->scrollable = true; });
    EXPECT_TRUE(logs.contains("combination of scroll and above inner invalid"));
    invalid->Close(true);
}

} // namespace

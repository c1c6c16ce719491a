/*
 * Drives free and stepped swipe panels with simulated fingers and checks the node's position, the
 * panel's state and its speed. A frame feeds the input, lets the panels move their nodes, ticks
 * the scene and then closes the input's frame. A panel takes up a drag once the finger has moved
 * far enough, follows it, and on release stops, glides, bounces back or settles on a page. Panels
 * register with the shared kvSwipes object, which updates them and can tell whether one is still
 * busy. Expected positions are usually 10 pixels short of the finger's path, because the step that
 * starts the drag does not move the node.
 */
#include "kvlib/core/kvInput.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvSwipe.h"
#include "kvlib/ui/kvSwipeStepped.h"
#include "kvlib/ui/kvSwipes.h"

#include "UITestEnv.h"

#include <cmath>
#include <memory>

namespace {

constexpr float DT = 1.0f / 60;

class Swipes : public uitest::UIFixture {
  protected:
    void SetUp() override {
        // Limits given in centimetres thereby become round pixel numbers, such as the 100 pixels
        // per second below which gliding stops.
        view.setDPI(254); // one centimetre is 100 pixels
        UIFixture::SetUp();
        input.Install();
        node = engine::Node::create();
        scene->addChild(node);
    }
    // The order matters: panels read the gestures of this frame, so the input is updated before
    // them, and PostUpdate comes last, when the readers are done.
    void Frame() {
        input.Update(DT);
        swipes.Update(DT);
        Tick(DT);
        input.PostUpdate(DT);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // A finger that goes down, moves by `delta` in `steps` frames, and optionally lifts.
    void Drag(engine::Vec2 from, engine::Vec2 delta, int steps, bool lift = true, int id = 0) {
        view.Down(id, from);
        // The press gets a frame of its own, so the gesture starts at the unmoved point.
        Frame();
        for (int i = 1; i <= steps; ++i) {
            // Computed from the start rather than summed up, so the last step lands on from +
            // delta.
            view.Move(id, from + delta * (static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        if (lift) {
            view.Up(id, from + delta);
            Frame();
        }
    }

    kvButtonLayerSelector selector;
    kvInput input;
    kvSwipes swipes;
    engine::Node* node = nullptr;
    const engine::Rect area{0, 0, 100, 100};
};

TEST_F(Swipes, TouchAlreadyDownAtInitNeverDrags) {
    // The finger is down before the panel exists. Init has to remember that, and the panel ignores
    // this finger until it lifts.
    view.Down(0, {500, 100});
    Frame();
    kvSwipe panel;
    panel.Init(area, node, {0, -1000}, {0, 1000}, false, 0);
    view.Move(0, {500, 200});
    Frames(3);
    EXPECT_EQ(node->getPositionY(), 0);
    EXPECT_TRUE(panel.IsWaitingForRelease());
    view.Up(0, {500, 200});
    Frames(2);
    EXPECT_FALSE(panel.IsWaitingForRelease());

    // A fresh finger with another id shows that the panel accepts drags again after the release.
    Drag({500, 100}, {0, 50}, 5, false, 1);
    EXPECT_EQ(panel.GetState(), SWIPE_ACTIVE);
    // The node follows the finger from where the drag started, 10 pixels in.
    EXPECT_FLOAT_EQ(node->getPositionY(), 40);
}

TEST_F(Swipes, DragMustExceedFivePixelsAlongTheAxis) {
    kvSwipe panel;
    panel.Init(area, node, {0, -1000}, {0, 1000}, false, 0);
    Frame();
    // Exactly 5 pixels is still too little; the sixth starts the drag.
    Drag({500, 100}, {0, 5}, 5, false);
    EXPECT_EQ(panel.GetState(), SWIPE_OFF);
    view.Move(0, {500, 106});
    Frame();
    // This state lasts for one frame, the one in which the drag begins.
    EXPECT_EQ(panel.GetState(), SWIPE_JUST_ACTIVE);
    Frame();
    EXPECT_EQ(panel.GetState(), SWIPE_ACTIVE);
}

TEST_F(Swipes, HorizontalPanelLeavesAMostlyVerticalDragToALaterPanel) {
    engine::Node* other = engine::Node::create();
    scene->addChild(other);
    kvSwipeStepped pages;
    pages.Init(area, node, 3, 0, 80, 0, SWIPE_HORIZONTAL, 0);
    kvSwipe list;
    list.Init(area, other, {0, -500}, {0, 500}, false, 0);
    Frame();
    // Each step adds {1.5, -5}. At the second step the list starts, 10 pixels along y. The final 6
    // pixels along x would be enough for the page panel on distance alone, but the drag is mainly
    // vertical.
    Drag({500, 300}, {6, -20}, 4, false);
    EXPECT_EQ(pages.GetState(), SWIPE_OFF);
    EXPECT_TRUE(list.IsDragging());
    EXPECT_FLOAT_EQ(other->getPositionY(), -10); // started at -10
    EXPECT_EQ(node->getPositionX(), 0);
}

TEST_F(Swipes, OnlyOnePanelIsDraggedAtATime) {
    engine::Node* other = engine::Node::create();
    scene->addChild(other);
    kvSwipe first, second;
    first.Init(area, node, {0, -500}, {0, 500}, false, 0);
    second.Init(area, other, {0, -500}, {0, 500}, false, 0);
    Frame();
    // Both panels would accept this drag; the one set up first gets it and keeps the other out.
    Drag({500, 300}, {0, 40}, 4, false);
    EXPECT_TRUE(first.IsDragging());
    EXPECT_FALSE(second.IsDragging());
    EXPECT_EQ(other->getPositionY(), 0);
    EXPECT_TRUE(swipes.IsAnySwipeActive());
}

TEST_F(Swipes, StretchesBeyondTheLimitAndBouncesBack) {
    kvSwipe panel;
    panel.Init(area, node, {0, 0}, {0, 100}, true, 0);
    Frame();
    Drag({500, 100}, {0, 140}, 14, false); // started 10 in: 30 beyond the maximum
    // Past the limit the node lags behind the finger: 30 pixels of excess move it 9, so it stands
    // at 109 instead of 130.
    EXPECT_NEAR(node->getPositionY(), 109, 1e-3f);
    Frames(20); // rest, so no speed is left
    view.Up(0, {500, 240});
    Frame();
    EXPECT_EQ(panel.GetVelocity(), 0);
    // With the finger gone and no speed left, the panel still counts as busy until the bounce has
    // brought the node back to 100.
    EXPECT_TRUE(panel.IsAnySwipeActionRunning());
    EXPECT_TRUE(swipes.IsAnySwipeActive());
    Frames(24);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);
    EXPECT_EQ(panel.GetState(), SWIPE_OFF);
    EXPECT_FALSE(swipes.IsAnySwipeActive());
}

TEST_F(Swipes, InertiaDecaysEveryFrameAndStopsBelowOneCentimetrePerSecond) {
    kvSwipe panel;
    panel.Init(area, node, {0, -100000}, {0, 100000}, true, 0);
    Frame();
    Drag({500, 100}, {0, 400}, 24, false); // 1000 pixels per second
    // Read while the finger is still down, since this is the speed the glide starts from.
    float released = input.GetGesture(0)->GetVelocity().y;
    ASSERT_GT(released, 500);
    view.Up(0, {500, 500});
    Frame();
    EXPECT_EQ(panel.GetState(), SWIPE_LAUNCHED);
    const float factor = 1 - kvSwipe::DECELERATION * DT;
    // The release frame already applies the deceleration once, hence one factor here and two after
    // the next frame.
    EXPECT_NEAR(panel.GetVelocity(), released * factor, 0.01f);
    float before = node->getPositionY();
    Frame();
    EXPECT_NEAR(panel.GetVelocity(), released * factor * factor, 0.01f);
    // The node moves by the speed after the reduction, not by the speed before it.
    EXPECT_NEAR(node->getPositionY(), before + panel.GetVelocity() * DT, 1e-3f);

    float last = panel.GetVelocity();
    int frames = 0;
    // The count ends the loop if the speed should fail to reach zero.
    while (panel.GetVelocity() != 0 && frames++ < 1000) {
        last = panel.GetVelocity();
        Frame();
    }
    // last holds the final speed that was not zero, so last * factor is the value that was cut to
    // zero. Together with the check that last is at least 100, this pins the stop to the first
    // frame below the limit.
    EXPECT_GE(last * factor, 0);
    EXPECT_LT(last * factor, 100); // the frame that stopped it fell below a centimetre
    EXPECT_GE(last, 100);
    EXPECT_EQ(panel.GetState(), SWIPE_OFF);
}

TEST_F(Swipes, LayerChangeReleasesTheDrag) {
    kvSwipe panel;
    panel.Init(area, node, {0, -500}, {0, 500}, false, 0);
    Frame();
    Drag({500, 100}, {0, 40}, 4, false);
    ASSERT_TRUE(panel.IsDragging());
    // The panel belongs to layer 0, so selecting layer 1 takes the drag away from it. The node
    // stays at 40 - 10 = 30, and later moves of the same finger have no effect.
    selector.Add(1);
    Frame();
    EXPECT_EQ(panel.GetState(), SWIPE_OFF);
    view.Move(0, {500, 300});
    Frames(2);
    EXPECT_FLOAT_EQ(node->getPositionY(), 30);
}

TEST_F(Swipes, PanelOfEveryLayerFollowsAnyLayer) {
    kvSwipe panel;
    // A layer of -1 makes the panel work under any selection, here layer 3.
    panel.Init(area, node, {0, -500}, {0, 500}, false, -1);
    selector.Add(3);
    Frame();
    Drag({500, 100}, {0, 40}, 4, false);
    EXPECT_TRUE(panel.IsDragging());
}

// The start is the step passed to Init and the drag is in pixels along x. From page 1, a drag of
// 20 springs back, while 30 moves on to page 2 and -30 to page 0; at either end the page stays
// put.
struct PageCase {
    const char* name;
    int start;
    float drag;
    int expected;
};

class SwipePages : public Swipes, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SwipePages, ReleaseSettlesOnAPage) {
    const PageCase& c = GetParam();
    kvSwipeStepped pages;
    pages.Init(area, node, 3, 0, 80, c.start, SWIPE_HORIZONTAL, 0);
    Frame();
    // Slowly, and held still before the lift, so only the distance counts.
    Drag({500, 100}, {c.drag, 0}, 40, false);
    Frames(30);
    view.Up(0, {500 + c.drag, 100});
    Frame();
    // The new page is reported in the frame of the lift, while the node needs the following frames
    // to get there.
    EXPECT_EQ(pages.GetCurrentStep(), c.expected);
    Frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 80.0f * static_cast<float>(c.expected));
    EXPECT_EQ(pages.GetState(), SWIPE_OFF);
}

// Step size 80: a drag of at least 24 turns the page, in the drag's direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwipePages,
    ::testing::Values(PageCase{"ShortDragStays", 1, 20, 1}, PageCase{"ShortBackStays", 1, -20, 1},
                      PageCase{"LongDragTurns", 1, 30, 2}, PageCase{"LongBackTurns", 1, -30, 0},
                      PageCase{"NotPastTheLast", 2, 30, 2}, PageCase{"NotBeforeTheFirst", 0, -30, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Swipes, FastFlickTurnsThePageEvenWhenShort) {
    kvSwipeStepped pages;
    pages.Init(area, node, 3, 0, 80, 1, SWIPE_HORIZONTAL, 0);
    Frame();
    // By distance alone 20 pixels would stay below the 24 needed, so it is the speed that turns
    // this page.
    Drag({500, 100}, {20, 0}, 2, true); // 20 pixels in two frames: 600 pixels per second
    EXPECT_EQ(pages.GetCurrentStep(), 2);
}

TEST_F(Swipes, NegativeStepSizeIsTurnedAround) {
    node->setPosition(0, 7);
    kvSwipeStepped pages;
    pages.Init(area, node, 5, 0, -80, 0, SWIPE_HORIZONTAL, 0);
    EXPECT_EQ(pages.GetCurrentStep(), 4);
    // Pages at 0, -80 and so on to -320 are stored from the other end: the origin becomes 0 - 4 *
    // 80 = -320 and the given step 0 becomes 4. The node's place is unchanged, as -320 + 4 * 80 =
    // 0.
    EXPECT_EQ(pages.GetOrigin(), -320);
    EXPECT_EQ(pages.GetStepSize(), 80);
    EXPECT_TRUE(pages.IsReversed());
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, 7));
    EXPECT_FLOAT_EQ(pages.GetCurrentStepAsFloat(), 4);
}

TEST_F(Swipes, PagedPanelWithNowhereToGoStaysAtStepZero) {
    struct Case {
        int steps;
        float size;
    };
    for (Case c : {Case{0, 80}, Case{3, 0}, Case{0, -80}}) {
        node->setPosition(13, 0);
        kvSwipeStepped pages;
        // The start step of 2 is dropped as well, and Init must not pull the node from 13 to the
        // origin.
        pages.Init(area, node, c.steps, 0, c.size, 2, SWIPE_HORIZONTAL, 0);
        Frame();
        Drag({500, 100}, {60, 0}, 6, true);
        Frames(30);
        EXPECT_EQ(node->getPositionX(), 13) << c.steps << " " << c.size;
        EXPECT_EQ(pages.GetCurrentStep(), 0);
        EXPECT_EQ(pages.GetCurrentStepAsFloat(), 0);
        // Asking for a page directly must not start an animation either.
        pages.SetCurrentStep(1);
        EXPECT_EQ(pages.GetCurrentStep(), 0);
        EXPECT_FALSE(swipes.IsAnySwipeActive());
    }
}

TEST_F(Swipes, SetCurrentStepAnimatesThere) {
    kvSwipeStepped pages;
    pages.Init(area, node, 4, 10, 50, 0, SWIPE_HORIZONTAL, 0);
    EXPECT_EQ(node->getPositionX(), 10);
    pages.SetCurrentStep(3);
    // The target counts as the current step at once, before the node has moved. It ends at 10 + 3
    // * 50 = 160.
    EXPECT_EQ(pages.GetCurrentStep(), 3);
    EXPECT_TRUE(swipes.IsAnySwipeActive());
    Frames(20);
    EXPECT_FLOAT_EQ(node->getPositionX(), 160);
    EXPECT_FALSE(swipes.IsAnySwipeActive());
}

TEST_F(Swipes, LimitsChooseTheDirection) {
    struct Case {
        engine::Vec2 a, b;
        kvSwipeDir direction;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, SWIPE_BOTH},
        {{5, -10}, {5, 30}, SWIPE_VERTICAL},
        {{-10, 5}, {30, 5}, SWIPE_HORIZONTAL},
        {{-10, 0}, {30, 40}, SWIPE_BOTH},
    };
    // An axis counts when its two limits differ. If neither does, as with two equal points, the
    // panel is open to both directions.
    for (const Case& c : cases) {
        kvSwipe panel;
        panel.Init(area, node, c.a, c.b, false, 0);
        EXPECT_EQ(panel.GetDirection(), c.direction) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
    kvSwipe panel;
    node->setPosition(100, -100);
    // The limits come in the wrong order along x and are sorted into -10 to 30. The node at 100 is
    // pulled to 30, while its y of -100 stays although both limits say 5.
    panel.Init(area, node, {30, 5}, {-10, 5}, false, 0);
    EXPECT_EQ(panel._GetMinX(), -10);
    EXPECT_EQ(panel._GetMaxX(), 30);
    EXPECT_EQ(node->getPosition(), engine::Vec2(30, -100)); // pulled inside along x only
}

TEST_F(Swipes, InvalidAreaIsLoggedAndDisabledPanelsDoNothing) {
    kvSwipe panel;
    EXPECT_EQ(panel.GetState(), SWIPE_DISABLED);
    panel.Init({0, 0, 0, 10}, node, {0, -500}, {0, 500}, false, 0);
    EXPECT_TRUE(logs.contains("invalid swipe area"));
    // Disabling lets go of the node, so the same drag that moves it in other tests leaves it at 0.
    panel.Disable();
    EXPECT_EQ(panel.GetNode(), nullptr);
    Frame();
    Drag({500, 100}, {0, 40}, 4, false);
    EXPECT_EQ(panel.GetState(), SWIPE_DISABLED);
    EXPECT_EQ(node->getPositionY(), 0);
}

TEST_F(Swipes, HorizontalFreePanelHasNoBounceBack) {
    kvSwipe panel;
    panel.Init(area, node, {-100, 0}, {100, 0}, false, 0);
    Frame();
    // The finger lifts at speed, yet a frame later the node is still where the drag left it, 40 -
    // 10 = 30.
    Drag({500, 100}, {40, 0}, 4, true);
    EXPECT_TRUE(logs.contains("not supported"));
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(Swipes, PanelsDestroyedDuringTheWalkAreSkipped) {
    // Frees the other panel from inside its own update. Resetting an empty pointer does nothing,
    // so the override can run in more than one frame.
    struct Destroyer : kvSwipe {
        std::unique_ptr<kvSwipe>* victim = nullptr;
        void Update(float dt) override {
            victim->reset();
            kvSwipe::Update(dt);
        }
    };
    auto victim = std::make_unique<kvSwipe>();
    Destroyer destroyer;
    destroyer.victim = &victim;
    destroyer.Init(area, node, {0, -500}, {0, 500}, false, 0);
    victim->Init(area, node, {0, -500}, {0, 500}, false, 0);
    Frame(); // would update the freed panel if the walk did not skip it
    EXPECT_EQ(victim, nullptr);
    // Destroying a panel also takes it off the list, leaving the destroyer.
    EXPECT_EQ(swipes.GetPanels().size(), 1u);
}

TEST_F(Swipes, SettleAnimationOutlivingItsPanelIsHarmless) {
    {
        kvSwipeStepped pages;
        pages.Init(area, node, 3, 0, 80, 0, SWIPE_HORIZONTAL, 0);
        // The panel dies before the animation has run a single frame. The node must still arrive
        // at 2 * 80 = 160 without touching the panel.
        pages.SetCurrentStep(2);
    }
    Frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 160);
}

TEST(SwipeStates, NamesOfStates) {
    const char* names[] = {"just_active", "active", "launched", "off", "disabled", "unknown"};
    // The names follow the numeric order of the states; values on either side of 0 to 4 give
    // "unknown".
    for (int state = 0; state <= 5; ++state)
        EXPECT_EQ(kvSwipeBase::_StateToStr(state), names[state]);
    EXPECT_EQ(kvSwipeBase::_StateToStr(-1), "unknown");
}

} // namespace

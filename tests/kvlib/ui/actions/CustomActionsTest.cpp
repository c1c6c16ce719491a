/*
 * Drives the shake, recursive fade and callback actions with hand-made ticks and checks the node
 * after each step. Apart from one shake test that calls the action directly, they run through the
 * fixture's ActionManager: Tick(0) makes the first step at t = 0 and later ticks move the time on.
 * With the one-second actions used in most tests, the elapsed seconds are also the fraction of the
 * action done. The shake draws from the shared kvRandom::Global, so the tests that measure its
 * offsets seed it first.
 */
#include "kvlib/data/kvRandom.h"
#include "kvlib/ui/actions/kvActionShake.h"
#include "kvlib/ui/actions/kvActionWithCallbacks.h"
#include "kvlib/ui/actions/kvFadeToRecursive.h"
#include "kvlib/ui/actions/kvTween.h"

#include "ActionsTestEnv.h"

#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionMotion.h"

#include <cmath>
#include <vector>

namespace {

using actionstest::ActionsFixture;

class kvActionShakeTest : public ActionsFixture {};

TEST_F(kvActionShakeTest, StaysWithinTheFallingStrengthOnEachAxis) {
    kvRandom::Global.Seed(7);
    engine::Node* node = AddNode({50, 20});
    node->runAction(kvActionShake::create(1, {10, 0}));
    Tick(0);
    bool moved = false;
    for (int frame = 1; frame <= 10; ++frame) {
        Tick(0.1f);
        float t = frame * 0.1f;
        // The allowed offset falls linearly from the full strength to a twentieth of it: 9.05 at t
        // = 0.1, 5.25 at t = 0.5 and 0.5 at t = 1. The 1e-4 allows for float rounding.
        float bound = 10 * (1 - 0.95f * t) + 1e-4f;
        EXPECT_LE(std::fabs(node->getPositionX() - 50), bound) << "frame " << frame;
        // The strength on y is 0, so that axis must not move at all.
        EXPECT_FLOAT_EQ(node->getPositionY(), 20) << "frame " << frame;
        // Without this a shake that never moved the node would pass the bounds above.
        moved = moved || node->getPositionX() != 50;
    }
    EXPECT_TRUE(moved);
    // Done after its last update: stopped, back at the start.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), engine::Vec2(50, 20));
}

TEST_F(kvActionShakeTest, LastUpdateOffsetIsAtMostHalfAPoint) {
    kvRandom::Global.Seed(11);
    engine::Node* node = AddNode({0, 0});
    auto* shake = kvActionShake::create(1, {10, 10});
    // No node runs this action, so the test holds its own reference while it calls start, update
    // and stop by hand.
    engine::RefPtr<kvActionShake> keep(shake);
    shake->startWithTarget(node);
    // The offset is random, so the end of the shake is sampled 50 times. The node started at (0,
    // 0), which makes its position the offset itself, and repeated updates must not add up. At t =
    // 1 the limit is 10 * 0.05 = 0.5.
    for (int i = 0; i < 50; ++i) {
        shake->update(1);
        EXPECT_LE(std::fabs(node->getPositionX()), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(node->getPositionY()), 0.5f + 1e-5f);
    }
    shake->stop();
}

TEST_F(kvActionShakeTest, StoppingEarlyPutsTheNodeBack) {
    engine::Node* node = AddNode({5, 6});
    engine::Action* shake = node->runAction(kvActionShake::create(2, {30, 30}));
    Tick(0);
    Tick(0.2f);
    Tick(0.2f);
    // Only 0.4 s of the 2 s have run, so the node is put back by the stop and not by the action
    // reaching its end.
    node->stopAction(shake);
    EXPECT_EQ(node->getPosition(), engine::Vec2(5, 6));
}

class kvFadeToRecursiveTest : public ActionsFixture {};

TEST_F(kvFadeToRecursiveTest, FadesEveryDescendantFromTheTargetsOpacity) {
    engine::Node* parent = AddNode();
    parent->setOpacity(200);
    engine::Node* child = engine::Node::create();
    engine::Node* grandchild = engine::Node::create();
    // Differs from the parent's 200 to show that a child's own opacity is not used as its starting
    // point.
    child->setOpacity(255);
    parent->addChild(child);
    child->addChild(grandchild);
    parent->runAction(kvFadeToRecursive::create(1, 100));
    Tick(0);
    // Start value is the target's own: every node takes it at t = 0.
    EXPECT_EQ(child->getOpacity(), 200);
    Tick(0.25f);
    // (100 - 200) * 0.25 + 200 = 175.
    for (engine::Node* node : {parent, child, grandchild}) {
        EXPECT_EQ(node->getOpacity(), 175);
    }
    Tick(0.75f);
    for (engine::Node* node : {parent, child, grandchild}) {
        EXPECT_EQ(node->getOpacity(), 100);
    }
}

TEST_F(kvFadeToRecursiveTest, OvershootingEasingStaysInRange) {
    engine::Node* node = AddNode();
    node->setOpacity(0);
    // BACK_OUT goes past 1 before it settles. The fade already ends at 255, so the values it
    // computes on the way can lie above the range of an opacity.
    auto* fade = kvTween::Tween(kvFadeToRecursive::create(1, 255), BACK_OUT);
    node->runAction(fade);
    Tick(0);
    for (int i = 0; i < 10; ++i) {
        Tick(0.1f);
        EXPECT_LE(node->getOpacity(), 255);
    }
    EXPECT_EQ(node->getOpacity(), 255);
}

class kvActionWithCallbacksTest : public ActionsFixture {};

TEST_F(kvActionWithCallbacksTest, CallbackRunsOnceInTheFirstFramePastItsFraction) {
    engine::Node* node = AddNode();
    auto* action = kvActionWithCallbacks::create(engine::MoveTo::create(1, {100, 0}));
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getDuration(), 1);
    // Stores the frame of each call, so comparing it with {3} checks both the moment and that
    // there was just one call.
    std::vector<int> calledAtFrame;
    int frame = 0;
    action->AddCallback(0.25f, [&] { calledAtFrame.push_back(frame); });
    node->runAction(action);
    Tick(0); // frame 0: t = 0
    // Counts in the variable that the callback captured by reference, so the callback sees the
    // current frame. Frames 11 and 12 lie past the end, where a repeated call would show up.
    for (frame = 1; frame <= 12; ++frame) {
        Tick(0.1f);
    }
    // Frames end at 0.1, 0.2, 0.3...: the first past 0.25 s is frame 3.
    EXPECT_EQ(calledAtFrame, std::vector<int>{3});
    // The wrapped action is driven too.
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

TEST_F(kvActionWithCallbacksTest, FractionsAtTheEdges) {
    struct Case {
        float fraction;
        int expectedFrame; // -1: never
    };
    // The time must be strictly past the fraction. 0 is therefore not called by Tick(0) but in
    // frame 1, 0.45 waits for frame 5 at 0.5 s, and 0.999 for the last step. The time never gets
    // beyond 1, so 1.0 and 1.5 are never reached.
    const Case cases[] = {{0.0f, 1}, {0.45f, 5}, {0.999f, 10}, {1.0f, -1}, {1.5f, -1}};
    engine::Node* node = AddNode();
    auto* action = kvActionWithCallbacks::create(engine::DelayTime::create(1));
    std::vector<int> calledAt(std::size(cases), -1);
    std::vector<int> calls(std::size(cases), 0);
    int frame = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // i is captured by value because it changes with the loop; the rest by reference, as the
        // callbacks run later but still within this test.
        action->AddCallback(cases[i].fraction, [&, i] {
            calledAt[i] = frame;
            ++calls[i];
        });
    }
    node->runAction(action);
    Tick(0);
    for (frame = 1; frame <= 11; ++frame) {
        Tick(0.1f);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(calledAt[i], cases[i].expectedFrame) << "fraction " << cases[i].fraction;
        EXPECT_LE(calls[i], 1) << "fraction " << cases[i].fraction;
    }
}

TEST_F(kvActionWithCallbacksTest, CallbacksMayAddCallbacksAndRemoveTheTarget) {
    engine::Node* node = AddNode();
    auto* action = kvActionWithCallbacks::create(engine::MoveTo::create(1, {100, 0}));
    int added = 0;
    bool after = false;
    // The new callbacks wait at 0.35, still ahead of the moment they are added, so all 64 get
    // their turn in a later frame.
    action->AddCallback(0.1f, [&] {
        // Many additions force the list to grow while it is walked.
        for (int i = 0; i < 64; ++i) {
            action->AddCallback(0.35f, [&] { ++added; });
        }
    });
    action->AddCallback(0.5f, [&] { node->removeFromParent(); });
    // Has the same fraction as the removal and is added after it, so both come due in one update
    // and the removal goes first.
    action->AddCallback(0.5f, [&] { after = true; });
    node->runAction(action);
    Tick(0);
    for (int i = 0; i < 12; ++i) {
        Tick(0.1f);
    }
    EXPECT_EQ(added, 64);
    // The removal stopped the action: the callback after it in the same update did not run.
    EXPECT_FALSE(after);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(kvActionWithCallbacksTest, NullActionGivesNull) {
    EXPECT_EQ(kvActionWithCallbacks::create(nullptr), nullptr);
}

} // namespace

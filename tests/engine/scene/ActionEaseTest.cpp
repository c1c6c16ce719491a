/*
 * Tests the easing curves first as plain functions and then through ActionEase on a node.
 * Parameterized suites check the end points of the types listed in ALL, the steady rise of those
 * that do not overshoot, and single points computed from formulas. The action tests then tick a
 * node through eased moves, sequences and spawns, where a curve value above 1 has to pass through
 * the inner action and still settle exactly on the target.
 */
#include "ActionTestSupport.h"

#include "engine/core/Log.h"

#include <cmath>

using namespace engine;
using namespace scenetest;

namespace {

// Feeds the end point suite. A new type has to be added here by hand, and also to the rising list
// below if it does not overshoot.
const EaseType ALL[] = {EaseType::QUARTIC_IN,  EaseType::QUAD_IN,         EaseType::SINE_IN,
                        EaseType::SINE_OUT,    EaseType::BACK_IN,         EaseType::BACK_OUT,
                        EaseType::QUARTIC_OUT, EaseType::EXPONENTIAL_OUT, EaseType::QUAD_OUT,
                        EaseType::SINE_IN_OUT, EaseType::CUBIC_IN_OUT};

class EaseCurves : public ::testing::TestWithParam<EaseType> {};

TEST_P(EaseCurves, StartAtZeroAndEndExactlyAtOne) {
    // Both ends are compared exactly, because an eased action lands on its target only if progress
    // 1 maps to 1 without round-off.
    EXPECT_EQ(ease(GetParam(), 0), 0);
    EXPECT_EQ(ease(GetParam(), 1), 1);
    // Catches a curve that falls short and then jumps to 1 at the end. Even the steep QUARTIC_IN
    // gives about 0.996 here, well inside the margin.
    EXPECT_NEAR(ease(GetParam(), 0.999f), 1, 0.02f);
}

class RisingCurves : public ::testing::TestWithParam<EaseType> {};

TEST_P(RisingCurves, StayWithinRangeAndRise) {
    EaseType type = GetParam();
    // Starting from 0 makes the first comparison also rule out negative values.
    float previous = 0;
    for (int i = 1; i <= 100; ++i) {
        float v = ease(type, i / 100.0f);
        EXPECT_GE(v, previous);
        EXPECT_LE(v, 1);
        previous = v;
    }
}

INSTANTIATE_TEST_SUITE_P(All, EaseCurves, ::testing::ValuesIn(ALL));
// The back curves overshoot by design; every other curve rises from 0 to 1.
INSTANTIATE_TEST_SUITE_P(AllButBack, RisingCurves,
                         ::testing::Values(EaseType::QUARTIC_IN, EaseType::QUAD_IN, EaseType::SINE_IN,
                                           EaseType::SINE_OUT, EaseType::QUARTIC_OUT,
                                           EaseType::EXPONENTIAL_OUT, EaseType::QUAD_OUT,
                                           EaseType::SINE_IN_OUT, EaseType::CUBIC_IN_OUT));

// Points the curves' definitions fix, computed here from those definitions.
struct CurvePoint {
    EaseType type;
    float t;
    double expected;
};

class EaseValues : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(EaseValues, MatchDefinition) {
    // The expected values are computed in double, so the margin leaves room for float round-off in
    // the curve and in t.
    EXPECT_NEAR(ease(GetParam().type, GetParam().t), GetParam().expected, 1e-5);
}

const double PI = std::acos(-1.0);
const double S = 1.70158;

// The samples lie strictly between 0 and 1, where a special case for the ends cannot hide a wrong
// formula. EXPONENTIAL_OUT at 0.1 is 1 - 2^(-10 * 0.1) = 0.5. CUBIC_IN_OUT is sampled in both
// halves: 4 * 0.25^3 = 0.0625, and its mirror image at 0.75.
INSTANTIATE_TEST_SUITE_P(
    Points, EaseValues,
    ::testing::Values(CurvePoint{EaseType::QUARTIC_IN, 0.5f, 0.0625},
                      CurvePoint{EaseType::QUAD_IN, 0.3f, 0.09},
                      CurvePoint{EaseType::SINE_IN, 0.5f, 1 - std::cos(PI / 4)},
                      CurvePoint{EaseType::SINE_OUT, 0.5f, std::sin(PI / 4)},
                      CurvePoint{EaseType::BACK_IN, 0.5f, 0.125 * (S + 1) - 0.25 * S},
                      CurvePoint{EaseType::BACK_OUT, 0.5f, 1 - 0.125 * (S + 1) + 0.25 * S},
                      CurvePoint{EaseType::QUARTIC_OUT, 0.5f, 1 - 0.0625},
                      CurvePoint{EaseType::EXPONENTIAL_OUT, 0.1f, 0.5},
                      CurvePoint{EaseType::QUAD_OUT, 0.5f, 0.75},
                      CurvePoint{EaseType::SINE_IN_OUT, 0.25f, (1 - std::cos(PI / 4)) / 2},
                      CurvePoint{EaseType::CUBIC_IN_OUT, 0.25f, 0.0625},
                      CurvePoint{EaseType::CUBIC_IN_OUT, 0.75f, 1 - 0.0625}));

TEST(EaseShapes, BackCurvesOvershootAndInOutCurvesAreSymmetric) {
    // Starting at the normal limits 0 and 1 means that only real overshoot can move these values.
    float lowest = 0, highest = 1;
    for (int i = 0; i <= 100; ++i) {
        lowest = std::min(lowest, ease(EaseType::BACK_IN, i / 100.0f));
        highest = std::max(highest, ease(EaseType::BACK_OUT, i / 100.0f));
    }
    EXPECT_LT(lowest, -0.05f);
    EXPECT_GT(highest, 1.05f);
    // Turning the curve by half a turn about its middle must give the same curve, which also pins
    // the value at 0.5 to 0.5.
    for (EaseType type : {EaseType::SINE_IN_OUT, EaseType::CUBIC_IN_OUT})
        for (float t : {0.1f, 0.3f, 0.5f})
            EXPECT_NEAR(ease(type, t), 1 - ease(type, 1 - t), 1e-5);
}

class EaseActions : public SceneTest {
  protected:
    RefPtr<Node> root = runningRoot();
    Node* node = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        root->addChild(node);
    }
};

TEST_F(EaseActions, EasedMoveFollowsTheCurveAndLandsExactly) {
    node->setPosition(0, 0);
    node->runAction(ActionEase::create(MoveTo::create(1, {100, 0}), EaseType::QUAD_IN));
    // Three ticks pass only 0.5 s, because the first one passes no time. QUAD_IN gives 0.25 there,
    // so the node stands at 25.
    tick(QUARTER, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100 * ease(EaseType::QUAD_IN, 0.5f));
    tick(QUARTER, 2);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EaseActions, BackOutOvershootsInsideASequenceAndSettles) {
    node->setPosition(0, 0);
    bool done = false;
    // At half time the curve is at about 1.0877 of a one-second sequence. That puts the second
    // move at (1.0877 - 0.5) / 0.5 = 1.175 of its way, or x of about 21.75, provided that nothing
    // clamps the overshoot.
    auto* seq = Sequence::create({MoveTo::create(0.5f, {10, 0}), MoveTo::create(0.5f, {20, 0}),
                                  CallFunc::create([&] { done = true; })});
    node->runAction(ActionEase::create(seq, EaseType::BACK_OUT));
    float highest = 0;
    // The first tick passes no time, so 40 ticks cover 39/32 s, enough for the one-second action
    // to end and settle.
    for (int i = 0; i < 40; ++i) {
        tick(1.0f / 32);
        highest = std::max(highest, node->getPositionX());
    }
    EXPECT_GT(highest, 20.5f);
    EXPECT_EQ(node->getPositionX(), 20);
    EXPECT_TRUE(done);
}

TEST_F(EaseActions, EasedSpawnEndsAtEveryMembersTarget) {
    node->setOpacity(0);
    node->runAction(ActionEase::create(
        Spawn::create({MoveTo::create(1, {4, 4}), FadeIn::create(0.5f), ScaleTo::create(1, 2)}),
        EaseType::EXPONENTIAL_OUT));
    // Five ticks make one full second. The fade is only half as long as the other members, so it
    // must hold its end value while they go on.
    tick(QUARTER, 5);
    EXPECT_EQ(node->getPosition(), Vec2(4, 4));
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getScale(), 2);
}

TEST_F(EaseActions, ZeroLengthEasedActionCompletesInOneStep) {
    node->setOpacity(255);
    node->runAction(ActionEase::create(FadeTo::create(0, 0), EaseType::SINE_IN));
    // A single tick has to be enough, and progress must go straight to 1 without dividing by the
    // zero duration.
    tick();
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(EaseActions, UnknownTypeIsRefused) {
    LogCapture logs;
    // ALL lists eleven types, and the test relies on 11 being none of them. If a new type takes
    // that value, this number has to change.
    EXPECT_EQ(ActionEase::create(DelayTime::create(1), static_cast<EaseType>(11)), nullptr);
    EXPECT_TRUE(logs.contains("unknown ease type"));
}

} // namespace

/*
 * Compares kvTween's easing with formulas written out again here in double precision, then plays
 * an eased move on a real node by ticking the fixture's clock. The table drives the curve check at
 * seven points from 0 to 1, ends included. The remaining tests cover the type mapping in NoBack
 * and the null results for bad types or a null action.
 */
#include "kvlib/ui/actions/kvTween.h"

#include "ActionsTestEnv.h"

#include "engine/scene/ActionMotion.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using actionstest::ActionsFixture;

struct CurveCase {
    kvTweenType type;
    std::function<double(double)> curve;
};

// Dips below zero early on: Back(0.2) = 0.04 * (2.70158 * 0.2 - 1.70158), about -0.046. BACK_OUT
// is the same curve turned round, so at t = 0.8 it gives about 1.046.
double Back(double t) {
    const double s = 1.70158;
    return t * t * ((s + 1) * t - s);
}

// EXPO_OUT needs its own case at t = 1: the power alone stops at 1 - 2^-10, about 0.999, which is
// off by more than the 1e-4 tolerance.
const CurveCase CURVES[] = {
    {QUART_IN, [](double t) { return t * t * t * t; }},
    {QUAD_IN, [](double t) { return t * t; }},
    {SINE_IN, [](double t) { return 1 - std::cos(t * std::numbers::pi / 2); }},
    {SINE_OUT, [](double t) { return std::sin(t * std::numbers::pi / 2); }},
    {BACK_IN, [](double t) { return Back(t); }},
    {BACK_OUT, [](double t) { return 1 - Back(1 - t); }},
    {QUART_OUT, [](double t) { return 1 - std::pow(t - 1, 4); }},
    {EXPO_OUT, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
    {QUAD_OUT, [](double t) { return t * (2 - t); }},
    {SINE_IN_OUT, [](double t) { return (1 - std::cos(std::numbers::pi * t)) / 2; }},
    {CUBIC_IN_OUT, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
};

TEST(kvTweenCurves, EachTypeSelectsItsCurve) {
    for (const CurveCase& c : CURVES) {
        for (double t : {0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0}) {
            EXPECT_NEAR(kvTween::Ease(c.type, static_cast<float>(t)), c.curve(t), 1e-4)
                << "type " << c.type << " at t = " << t;
        }
    }
}

TEST(kvTweenCurves, BackCurvesOvershootOnTheirSide) {
    EXPECT_LT(kvTween::Ease(BACK_IN, 0.2f), 0);
    EXPECT_GT(kvTween::Ease(BACK_OUT, 0.8f), 1);
}

TEST(kvTweenNoBack, OnlyBackOutChanges) {
    for (int32_t type = 0; type < kvTween::TWEEN_TYPE_COUNT; ++type) {
        auto tween = static_cast<kvTweenType>(type);
        EXPECT_EQ(kvTween::NoBack(tween), tween == BACK_OUT ? QUART_OUT : tween) << type;
    }
}

class kvTweenAction : public ActionsFixture {};

TEST_F(kvTweenAction, PlaysTheWrappedActionThroughTheCurve) {
    engine::Node* node = AddNode();
    engine::ActionInterval* move = kvTween::Tween(engine::MoveTo::create(1, {100, 0}), QUAD_IN);
    ASSERT_NE(move, nullptr);
    node->runAction(move);
    Tick(0);    // first step: t = 0
    Tick(0.5f); // t = 0.5, eased 0.25
    // QUAD_IN squares the time, so half the duration covers 0.5 * 0.5 = 0.25 of the 100 units.
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    Tick(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(kvTweenAction, UnknownTypesGiveNullAndALogLine) {
    for (int32_t type : {11, -1, 1000}) {
        // Cleared per type, so a line logged for an earlier type cannot satisfy this one.
        logs.clear();
        EXPECT_EQ(kvTween::Tween(engine::MoveTo::create(1, {1, 1}), static_cast<kvTweenType>(type)), nullptr);
        EXPECT_TRUE(logs.contains("unsupported tween type")) << type;
        EXPECT_FALSE(kvTween::IsValid(type));
    }
    // A valid type does not help when there is no action to wrap.
    EXPECT_EQ(kvTween::Tween(nullptr, QUAD_IN), nullptr);
}

} // namespace

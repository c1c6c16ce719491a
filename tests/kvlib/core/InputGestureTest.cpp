/*
 * Feeds positions and times straight into gestures and checks the entries they keep, their largest
 * displacement and their release velocity. SetNew(false) plays the part of the input service
 * ending the first frame. The velocity tests also need a view and installed graphics, because the
 * distance limit is a physical length that depends on the pixel density.
 */
#include "kvlib/core/kvGesture.h"
#include "kvlib/core/kvGraphics.h"

#include "InputTestView.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

constexpr float FRAME = 1.0f / 60;

TEST(InputGesture, StillFingerKeepsOneEntryAndReturningAddsOne) {
    kvGesture gesture(3, 0);
    gesture.AddPosition({10, 10}, FRAME);
    gesture.SetNew(false);
    gesture.AddPosition({10, 10}, FRAME);
    gesture.AddPosition({10, 10}, FRAME);
    ASSERT_EQ(gesture.GetPositions().size(), 1u);
    // Three calls at one place leave a single entry that gathers their time.
    EXPECT_FLOAT_EQ(gesture.GetPositions()[0].time, 3 * FRAME);
    EXPECT_FLOAT_EQ(gesture.GetDuration(), 3 * FRAME);

    gesture.AddPosition({20, 10}, FRAME);
    // This place was visited before but is not the latest one, so it becomes a third entry. The
    // distance runs from first to last entry and is therefore zero.
    gesture.AddPosition({10, 10}, FRAME);
    EXPECT_EQ(gesture.GetPositions().size(), 3u);
    EXPECT_EQ(gesture.GetDistance(), engine::Vec2(0, 0));
}

TEST(InputGesture, LargestDisplacementIgnoresTheFirstFrameAndKeepsSigns) {
    kvGesture gesture(0, 0);
    gesture.AddPosition({100, 100}, FRAME);
    gesture.AddPosition({150, 100}, FRAME); // still the first frame: nothing is measured
    EXPECT_EQ(gesture.GetLargestDisplacement(), engine::Vec2(0, 0));
    EXPECT_EQ(gesture.GetLargestX(), 0);

    gesture.SetNew(false);
    struct Step {
        engine::Vec2 point;
        engine::Vec2 largest;
        float largestX, largestY;
    };
    // Offsets are measured from (100, 100). The vector is replaced by a longer one, while x and y
    // keep their own extremes, so they need not come from the same point: after the third step the
    // vector is (0, -40) but the largest x is still 30.
    const Step steps[] = {
        {{90, 120}, {-10, 20}, -10, 20}, // first real move
        {{130, 95}, {30, -5}, 30, 20},   // longer vector; y keeps its larger magnitude
        {{100, 60}, {0, -40}, 30, -40},  // negative y wins by magnitude
        {{101, 101}, {0, -40}, 30, -40}, // shorter moves change nothing
    };
    for (const Step& step : steps) {
        gesture.AddPosition(step.point, FRAME);
        EXPECT_EQ(gesture.GetLargestDisplacement(), step.largest) << step.point.x << "," << step.point.y;
        EXPECT_EQ(gesture.GetLargestX(), step.largestX);
        EXPECT_EQ(gesture.GetLargestY(), step.largestY);
    }
}

class InputVelocity : public ::testing::Test {
  protected:
    void SetUp() override {
        view.setDPI(480); // one centimetre is about 189 pixels
        graphics.Install();
    }
    engine::LogCapture logs;
    InputTestView view{1000, 1000};
    kvGraphics graphics;
};

TEST_F(InputVelocity, StopsAtTheFirstEntryACentimetreAway) {
    kvGesture gesture(0, 0);
    for (float x : {0.0f, 100.0f, 200.0f}) {
        gesture.AddPosition({x, 50}, FRAME);
        gesture.SetNew(false);
    }
    engine::Vec2 v = gesture.GetVelocity();
    // Walking back from 200, the entry at 100 is nearer than 189 pixels and the one at 0 is beyond
    // it. The three frames add up to 0.05 s, and 200 / 0.05 = 4000.
    EXPECT_NEAR(v.x, 4000, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 0);
}

TEST_F(InputVelocity, StopsAfterATenthOfASecond) {
    kvGesture gesture(0, 0);
    // Ten pixels every 0.03 s for a second: the walk stops at the entry where 0.12 s have
    // gathered (the last entry's own time included), 30 pixels back.
    for (int i = 0; i <= 33; ++i) {
        gesture.AddPosition({0, 10.0f * static_cast<float>(i)}, 0.03f);
        gesture.SetNew(false);
    }
    // Thirty pixels are well under a centimetre here, so time ends the walk: 0.09 s is not enough,
    // 0.12 s is, which gives 250 pixels per second.
    EXPECT_NEAR(gesture.GetVelocity().y, 30 / 0.12f, 0.5f);
}

TEST_F(InputVelocity, LongRestAtThePreviousPlaceSlowsItDown) {
    kvGesture gesture(0, 0);
    gesture.AddPosition({0, 0}, 2.0f); // rested two seconds
    gesture.SetNew(false);
    gesture.AddPosition({30, 0}, FRAME);
    // The time of the resting entry counts in full, so 30 pixels over about 2.017 s give roughly
    // 14.9 pixels per second.
    EXPECT_NEAR(gesture.GetVelocity().x, 30 / (2.0f + FRAME), 0.01f);
}

TEST_F(InputVelocity, NeedsTwoEntriesAndSomeTime) {
    kvGesture gesture(0, 0);
    EXPECT_EQ(gesture.GetVelocity(), engine::Vec2(0, 0));
    gesture.AddPosition({5, 5}, FRAME);
    EXPECT_EQ(gesture.GetVelocity(), engine::Vec2(0, 0));

    // Two entries with no time between them must give zero and not divide by zero.
    kvGesture paused(1, 0);
    paused.AddPosition({0, 0}, 0);
    paused.SetNew(false);
    paused.AddPosition({40, 0}, 0);
    EXPECT_EQ(paused.GetVelocity(), engine::Vec2(0, 0));
}

} // namespace

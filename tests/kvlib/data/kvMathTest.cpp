/*
 * Checks the numeric and geometric helpers with values that can be worked out by hand. It covers
 * range mapping, clamping and interpolation first, then scaling, segments, projection and angles.
 * Several cases pass an output holding a marker value, to show that it is written only when there
 * is a result.
 */
#include "kvlib/data/kvMath.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <numbers>

using engine::Vec2;

// One input to the mapping from 0..10 onto 100..200, with the clamp on or off.
struct IntervalCase {
    float value;
    bool noClamp;
    float expected;
};

TEST(kvMath, ChangeIntervalMapsAndClamps) {
    // Each input unit is worth 10 output units. So 12 maps to 220 and -3 to 70 when unclamped, and
    // clamping brings them back to 200 and 100.
    const IntervalCase cases[] = {
        {5, false, 150}, {12, false, 200}, {12, true, 220}, {-3, false, 100}, {-3, true, 70}, {0, false, 100},
    };
    for (const IntervalCase& c : cases) {
        EXPECT_FLOAT_EQ(kvMath::ChangeInterval(c.value, 0, 10, 100, 200, c.noClamp), c.expected)
            << "value " << c.value << " noClamp " << c.noClamp;
    }
}

TEST(kvMath, ChangeIntervalComplainsAboutAReversedRange) {
    engine::LogCapture log;
    kvMath::ChangeInterval(5, 10, 0, 0, 1);
    EXPECT_TRUE(log.contains("start must be less than end"));
    // The first message has to be cleared, or the check that the unclamped call is silent would
    // still find it.
    log.clear();
    kvMath::ChangeInterval(5, 10, 0, 0, 1, true);
    EXPECT_FALSE(log.contains("start must be less than end"));
}

TEST(kvMath, ClampBothForms) {
    EXPECT_FLOAT_EQ(kvMath::Clamp(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(kvMath::Clamp(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(kvMath::Clamp(0.25f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(kvMath::Clamp(-5, 0, 10), 0);
    EXPECT_EQ(kvMath::Clamp(15, 0, 10), 10);
    EXPECT_EQ(kvMath::Clamp(7, 0, 10), 7);
}

TEST(kvMath, InterpolationsMixTheEnds) {
    // The weight is that of the second end: 0 + 0.25 * 8 = 2.
    EXPECT_FLOAT_EQ(kvMath::InterpF(0.25f, 0.0f, 8.0f), 2.0f);
    Vec2 p = kvMath::Interp(0.5f, Vec2(0, 10), Vec2(10, 20));
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, 15.0f);
    engine::Color4F c = kvMath::Interp(0.5f, engine::Color4F{0, 0, 0, 0}, engine::Color4F{1, 0.5f, 0.25f, 1});
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.125f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    // 8-bit channels truncate: 0.5 * 255 = 127.5 -> 127.
    engine::Color3B b = kvMath::Interp(0.5f, engine::Color3B{0, 0, 255}, engine::Color3B{255, 10, 0});
    EXPECT_EQ(b.r, 127);
    EXPECT_EQ(b.g, 5);
    EXPECT_EQ(b.b, 127);
    // 0.999 * 255 is about 254.7, which truncates to 254; only the full weight reaches the end
    // value.
    EXPECT_EQ(kvMath::InterpC(0.999f, 0, 255), 254);
    EXPECT_EQ(kvMath::InterpC(1.0f, 0, 255), 255);
}

TEST(kvMath, IsInsideIncludesTheEdges) {
    EXPECT_TRUE(kvMath::IsInside(Vec2(0, 0), Vec2(0, 0), Vec2(1, 1)));
    EXPECT_TRUE(kvMath::IsInside(Vec2(1, 1), Vec2(0, 0), Vec2(1, 1)));
    // Being outside on one axis is enough to fail.
    EXPECT_FALSE(kvMath::IsInside(Vec2(1.01f, 0.5f), Vec2(0, 0), Vec2(1, 1)));
    EXPECT_FALSE(kvMath::IsInside(Vec2(0.5f, -0.01f), Vec2(0, 0), Vec2(1, 1)));
}

TEST(kvMath, MaxScaleKeepingAspectRatio) {
    // The smaller of the two ratios wins, so that both sides fit: 300 / 100 = 3 against 300 / 50 =
    // 6.
    EXPECT_FLOAT_EQ(kvMath::MaxScaleKeepingAspectRatio({100, 50}, {300, 300}), 3.0f);
    EXPECT_FLOAT_EQ(kvMath::MaxScaleKeepingAspectRatio({50, 100}, {300, 300}), 3.0f);
    EXPECT_FLOAT_EQ(kvMath::MaxScaleKeepingAspectRatio({128, 192}, {1080, 1920}), 1080.0f / 128.0f);
}

TEST(kvMath, SegmentsIntersectionHonoursTheSide) {
    Vec2 hit(-1, -1);
    EXPECT_TRUE(kvMath::SegmentsIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, &hit));
    EXPECT_FLOAT_EQ(hit.x, 1.0f);
    EXPECT_FLOAT_EQ(hit.y, 1.0f);
    // The last argument makes the test one-sided. The segments still cross, but the answer depends
    // on the side the first one comes from; exchanging the two segments, as below, turns it to
    // true. The hit output may be null.
    EXPECT_FALSE(kvMath::SegmentsIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, nullptr, true));
    EXPECT_TRUE(kvMath::SegmentsIntersection({0, 2}, {2, 0}, {0, 0}, {2, 2}, nullptr, true));
}

TEST(kvMath, SegmentsIntersectionRejectsParallelAndDisjointSegments) {
    Vec2 untouched(7, 7);
    // Parallel segments one unit apart have no crossing point.
    EXPECT_FALSE(kvMath::SegmentsIntersection({0, 0}, {2, 0}, {0, 1}, {2, 1}, &untouched));
    // The lines through these segments meet at (1.5, 1.5), past the first segment's end at (1, 1),
    // so the segments themselves do not touch.
    EXPECT_FALSE(kvMath::SegmentsIntersection({0, 0}, {1, 1}, {3, 0}, {2, 1}, &untouched));
    EXPECT_EQ(untouched, Vec2(7, 7));
}

TEST(kvMath, ProjectPointOnLine) {
    Vec2 direction;
    // The foot of the perpendicular from (3, 5) to the x axis is (3, 0). The direction from a to b
    // comes back with length 1, not 10.
    Vec2 p = kvMath::ProjectPointOnLine({3, 5}, {0, 0}, {10, 0}, &direction);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(direction.x, 1.0f);
    EXPECT_FLOAT_EQ(direction.y, 0.0f);

    // Degenerate line (a == b) or point on a: the point itself, direction not written.
    Vec2 untouched(9, 9);
    EXPECT_EQ(kvMath::ProjectPointOnLine({3, 5}, {1, 1}, {1, 1}, &untouched), Vec2(3, 5));
    EXPECT_EQ(kvMath::ProjectPointOnLine({1, 1}, {1, 1}, {4, 5}, &untouched), Vec2(1, 1));
    EXPECT_EQ(untouched, Vec2(9, 9));
}

TEST(kvMath, IsAngleSmallestComparesNormalisedMagnitudes) {
    constexpr float PI = std::numbers::pi_v<float>;
    EXPECT_TRUE(kvMath::IsAngleSmallest(0.1f, 0.2f));
    // Signs are ignored: -0.1 has the magnitude 0.1, so 0.2 is not the smaller one.
    EXPECT_FALSE(kvMath::IsAngleSmallest(0.2f, -0.1f));
    // 2*pi + 0.1 is 0.1 once normalised, smaller than 0.5.
    EXPECT_TRUE(kvMath::IsAngleSmallest(2 * PI + 0.1f, 0.5f));
    // 1.9*pi is -0.1*pi.
    EXPECT_TRUE(kvMath::IsAngleSmallest(1.9f * PI, 0.5f));
    // Whole turns drop out of the second angle too: -6*pi + 0.2 is 0.2, which is less than 0.5.
    EXPECT_FALSE(kvMath::IsAngleSmallest(0.5f, -6 * PI + 0.2f));
}

/*
 * Stateless numeric helpers for interpolation, range mapping and plane geometry. The Interp
 * overloads split their values into components and pass each to InterpF, with 8-bit channels going
 * through InterpC to be truncated and bounded. The geometry tests rest on cross and dot products,
 * with small tolerances that catch parallel segments and coincident points before a division.
 */
#include "kvlib/data/kvMath.h"

#include "engine/core/Log.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

float Cross(engine::Vec2 a, engine::Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float Truncate8(float v) {
    // Channels are mixes of two 8-bit values, so they stay within 0..255 for t in [0, 1];
    // clamp anyway so a t outside that range cannot overflow the conversion.
    if (!(v > 0.0f)) {
        // NaN ends here too, because it fails the negated comparison.
        return 0.0f;
    }
    return v > 255.0f ? 255.0f : std::trunc(v);
}

float Normalize(float angle) {
    constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
    // fmod leaves a value strictly within one turn either way, so a single correction is enough:
    // 3.5 pi becomes 1.5 pi, then -0.5 pi.
    float a = std::fmod(angle, TWO_PI);
    if (a > std::numbers::pi_v<float>) {
        a -= TWO_PI;
    } else if (a < -std::numbers::pi_v<float>) {
        a += TWO_PI;
    }
    return a;
}

} // namespace

float kvMath::ChangeInterval(float value, float start, float end, float newStart, float newEnd,
                             bool noClamp) {
    if (!noClamp) {
        if (!(start < end)) {
            engine::log("start must be less than end");
        }
        if (value < start) {
            return newStart;
        }
        if (value > end) {
            return newEnd;
        }
    }
    // Mapping 5 from [0, 10] to [100, 200] gives 5 * 100 / 10 + 100 = 150. With noClamp, 15
    // extrapolates to 250. The divisor requires start and end to differ.
    return (value - start) * (newEnd - newStart) / (end - start) + newStart;
}

float kvMath::Clamp(float value, float min, float max) {
    if (value < min) {
        return min;
    }
    return value < max ? value : max;
}

int32_t kvMath::Clamp(int32_t value, int32_t min, int32_t max) {
    if (value < min) {
        return min;
    }
    return value < max ? value : max;
}

float kvMath::InterpF(float t, float a, float b) {
    return (1.0f - t) * a + t * b;
}

engine::Vec2 kvMath::Interp(float t, engine::Vec2 a, engine::Vec2 b) {
    return {InterpF(t, a.x, b.x), InterpF(t, a.y, b.y)};
}

engine::Color4F kvMath::Interp(float t, engine::Color4F a, engine::Color4F b) {
    return {InterpF(t, a.r, b.r), InterpF(t, a.g, b.g), InterpF(t, a.b, b.b), InterpF(t, a.a, b.a)};
}

engine::Color3B kvMath::Interp(float t, engine::Color3B a, engine::Color3B b) {
    return {InterpC(t, a.r, b.r), InterpC(t, a.g, b.g), InterpC(t, a.b, b.b)};
}

uint8_t kvMath::InterpC(float t, uint8_t a, uint8_t b) {
    // Fractions are cut, not rounded: halfway between 0 and 255 is 127.5 and gives 127.
    return static_cast<uint8_t>(Truncate8(InterpF(t, static_cast<float>(a), static_cast<float>(b))));
}

bool kvMath::IsInside(engine::Vec2 point, engine::Vec2 min, engine::Vec2 max) {
    return min.x <= point.x && point.x <= max.x && min.y <= point.y && point.y <= max.y;
}

float kvMath::MaxScaleKeepingAspectRatio(engine::Size a, engine::Size b) {
    // Tries the scale that matches the heights and falls back to the widths if that is too wide.
    // Fitting 100x50 into 200x200 gives 4 by height, needing a width of 400, so the answer is 2.
    float r = b.height / a.height;
    if (b.width < a.width * r) {
        return b.width / a.width;
    }
    return r;
}

bool kvMath::SegmentsIntersection(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, engine::Vec2 p4,
                                  engine::Vec2* intersection, bool oneSided) {
    engine::Vec2 r = p2 - p1;
    engine::Vec2 s = p4 - p3;
    float d = Cross(r, s);
    // A near-zero cross product means parallel or very short segments, so overlapping collinear
    // segments count as not crossing. Its sign tells which way p3-p4 turns from p1-p2.
    if (std::fabs(d) < 0.0001f || (oneSided && d < 0.0f)) {
        return false;
    }
    engine::Vec2 q = p3 - p1;
    // u is the position along p3-p4 and t along p1-p2, and touching at an end counts. For
    // (0,0)-(2,0) and (1,-1)-(1,1), d is 4 and both are 0.5, giving the point (1,0).
    float u = Cross(q, r) / d;
    float t = Cross(q, s) / d;
    if (u < 0.0f || u > 1.0f || t < 0.0f || t > 1.0f) {
        return false;
    }
    if (intersection) {
        *intersection = p1 + r * t;
    }
    return true;
}

engine::Vec2 kvMath::ProjectPointOnLine(engine::Vec2 point, engine::Vec2 a, engine::Vec2 b,
                                        engine::Vec2* direction) {
    engine::Vec2 ab = b - a;
    engine::Vec2 ap = point - a;
    float abLength = ab.length();
    // When a and b coincide, or point lies on a, direction is not written, so callers should set
    // it beforehand.
    if (abLength < FLT_EPSILON || ap.length() < FLT_EPSILON) {
        return point;
    }
    engine::Vec2 dir = ab / abLength;
    if (direction) {
        *direction = dir;
    }
    // The dot product over the length is a signed distance from a. It is not clamped, so the
    // result can lie beyond either end.
    return a + dir * (ap.dot(ab) / abLength);
}

bool kvMath::IsAngleSmallest(float angle1, float angle2) {
    return std::fabs(Normalize(angle1)) < std::fabs(Normalize(angle2));
}

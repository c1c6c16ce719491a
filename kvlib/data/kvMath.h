#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

#include <cstdint>

// Interpolation, range mapping, clamping and small 2D geometry tests (single precision).
class kvMath {
  public:
    // Maps value from [start, end] to [newStart, newEnd]. Unless noClamp, values outside the
    // source range give the nearer end of the target range.
    static float ChangeInterval(float value, float start, float end, float newStart, float newEnd,
                                bool noClamp = false);
    static float Clamp(float value, float min, float max);
    static int32_t Clamp(int32_t value, int32_t min, int32_t max);
    // value + 1, staying at the largest int32_t: a counter that cannot wrap to negative.
    static int32_t Increment(int32_t value) { return value < INT32_MAX ? value + 1 : value; }

    static float InterpF(float t, float a, float b);
    static engine::Vec2 Interp(float t, engine::Vec2 a, engine::Vec2 b);
    static engine::Color4F Interp(float t, engine::Color4F a, engine::Color4F b);
    static engine::Color3B Interp(float t, engine::Color3B a, engine::Color3B b);
    static uint8_t InterpC(float t, uint8_t a, uint8_t b);

    // Inclusive on every edge.
    static bool IsInside(engine::Vec2 point, engine::Vec2 min, engine::Vec2 max);
    // Largest s such that a scaled by s fits in b.
    static float MaxScaleKeepingAspectRatio(engine::Size a, engine::Size b);
    // Whether segment p1-p2 crosses p3-p4; with oneSided, only when p3-p4 crosses from one side.
    static bool SegmentsIntersection(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 p3, engine::Vec2 p4,
                                     engine::Vec2* intersection = nullptr, bool oneSided = false);
    // Projection of point on the line through a and b; the unit direction a->b goes to `direction`.
    static engine::Vec2 ProjectPointOnLine(engine::Vec2 point, engine::Vec2 a, engine::Vec2 b,
                                           engine::Vec2* direction = nullptr);
    // Compares the magnitudes of two angles (radians) once both are brought into [-pi, pi].
    static bool IsAngleSmallest(float angle1, float angle2);
};

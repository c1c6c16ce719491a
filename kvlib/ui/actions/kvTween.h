#pragma once

#include <cstdint>

namespace engine {
class ActionInterval;
}

// The easing curves of every UI motion; t is the progress in [0, 1]. Stored as a 32-bit integer:
// values outside 0..10 are invalid.
enum kvTweenType : int32_t {
    QUART_IN = 0,     // t^4
    QUAD_IN = 1,      // t^2
    SINE_IN = 2,      // 1 - cos(t pi / 2)
    SINE_OUT = 3,     // sin(t pi / 2)
    BACK_IN = 4,      // dips below 0 at the start
    BACK_OUT = 5,     // overshoots past 1 near the end
    QUART_OUT = 6,    // 1 - (t - 1)^4
    EXPO_OUT = 7,     // 1 - 2^(-10 t), exactly 1 at t = 1
    QUAD_OUT = 8,     // t (2 - t)
    SINE_IN_OUT = 9,  // (1 - cos(pi t)) / 2
    CUBIC_IN_OUT = 10 // 4 t^3, then 1 - (2 - 2t)^3 / 2
};

class kvTween {
  public:
    static constexpr int32_t TWEEN_TYPE_COUNT = 11;

    // A new autoreleased action playing `action` through the curve. Null (logged
    // "unsupported tween type") for a type outside the enumeration, null for a null action.
    static engine::ActionInterval* Tween(engine::ActionInterval* action, kvTweenType type);
    // BACK_OUT becomes QUART_OUT, for motions whose overshoot would show past the screen's edge.
    static kvTweenType NoBack(kvTweenType type);
    static bool IsValid(int32_t type) { return type >= 0 && type < TWEEN_TYPE_COUNT; }
    // The curve's value at t (0 for an invalid type).
    static float Ease(kvTweenType type, float t);
};

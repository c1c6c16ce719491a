/*
 * Maps tween types to engine curves through one table, used both to wrap an action and to compute
 * a single value, so the two agree. The type is checked first because it indexes the table
 * directly.
 */
#include "kvlib/ui/actions/kvTween.h"

#include "engine/core/Log.h"
#include "engine/scene/ActionEase.h"

#include <array>

namespace {

// Indexed by kvTweenType: the engine's curve of the same shape.
constexpr std::array<engine::EaseType, kvTween::TWEEN_TYPE_COUNT> CURVES = {
    engine::EaseType::QUARTIC_IN,  engine::EaseType::QUAD_IN,         engine::EaseType::SINE_IN,
    engine::EaseType::SINE_OUT,    engine::EaseType::BACK_IN,         engine::EaseType::BACK_OUT,
    engine::EaseType::QUARTIC_OUT, engine::EaseType::EXPONENTIAL_OUT, engine::EaseType::QUAD_OUT,
    engine::EaseType::SINE_IN_OUT, engine::EaseType::CUBIC_IN_OUT,
};

} // namespace

engine::ActionInterval* kvTween::Tween(engine::ActionInterval* action, kvTweenType type) {
    if (!IsValid(type)) {
        engine::log("unsupported tween type");
        return nullptr;
    }
    return engine::ActionEase::create(action, CURVES[static_cast<size_t>(type)]);
}

kvTweenType kvTween::NoBack(kvTweenType type) {
    // Only BACK_OUT is replaced; BACK_IN passes through, and so does an invalid type.
    return type == BACK_OUT ? QUART_OUT : type;
}

float kvTween::Ease(kvTweenType type, float t) {
    if (!IsValid(type)) {
        return 0;
    }
    return engine::ease(CURVES[static_cast<size_t>(type)], t);
}

/*
 * Bends the progress of an interval action. ActionEase keeps time itself through the inherited
 * step and hands the eased value to the inner action's update. The inner action is started and
 * stopped but not stepped here, so its own elapsed time stays at 0.
 */
#include "engine/scene/ActionEase.h"

#include "engine/core/Log.h"
#include "engine/scene/ActionCreate.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float BACK_OVERSHOOT = 1.70158f;
constexpr float PI = std::numbers::pi_v<float>;

bool known(EaseType type) {
    int v = static_cast<int>(type);
    // Relies on QUARTIC_IN being the first enumerator and CUBIC_IN_OUT the last; a type added
    // outside them would be refused.
    return v >= static_cast<int>(EaseType::QUARTIC_IN) && v <= static_cast<int>(EaseType::CUBIC_IN_OUT);
}

} // namespace

float ease(EaseType type, float t) {
    // The end points are pinned: float round-off must not leave an action short of its target.
    if (t == 0 || t == 1) return t;
    switch (type) {
    case EaseType::QUARTIC_IN:
        return t * t * t * t;
    case EaseType::QUAD_IN:
        return t * t;
    case EaseType::SINE_IN:
        return 1 - std::cos(t * PI / 2);
    case EaseType::SINE_OUT:
        return std::sin(t * PI / 2);
    case EaseType::BACK_IN:
        // Negative until t is about 0.63: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
        return t * t * ((BACK_OVERSHOOT + 1) * t - BACK_OVERSHOOT);
    case EaseType::BACK_OUT: {
        float u = t - 1;
        return u * u * ((BACK_OVERSHOOT + 1) * u + BACK_OVERSHOOT) + 1;
    }
    case EaseType::QUARTIC_OUT: {
        float u = t - 1;
        return 1 - u * u * u * u;
    }
    case EaseType::EXPONENTIAL_OUT:
        // At t = 1 the formula alone gives 1 - 1/1024, which is why the pin above matters.
        return 1 - std::pow(2.0f, -10 * t);
    case EaseType::QUAD_OUT:
        return t * (2 - t);
    case EaseType::SINE_IN_OUT:
        return (1 - std::cos(PI * t)) / 2;
    case EaseType::CUBIC_IN_OUT: {
        if (t < 0.5f) return 4 * t * t * t;
        // u falls from 1 at t = 0.5 to 0 at t = 1, so both halves meet at 0.5.
        float u = 2 - 2 * t;
        return 1 - u * u * u / 2;
    }
    }
    return t;
}

ActionEase* ActionEase::create(ActionInterval* action, EaseType type) {
    if (!action) {
        log("ActionEase: null action");
        return nullptr;
    }
    if (!known(type)) {
        log("ActionEase: unknown ease type %d", static_cast<int>(type));
        return nullptr;
    }
    auto* eased = new ActionEase();
    eased->_inner = action;
    eased->_type = type;
    return detail::finishInterval(eased, action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::update(float t) {
    _inner->update(ease(_type, t));
}

void ActionEase::stop() {
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

} // namespace engine

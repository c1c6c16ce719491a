/*
 * Turns frame times into progress for update(t), with the first step after a start spent on
 * showing the initial state.
 */
#include "engine/scene/ActionInterval.h"

#include "engine/core/Log.h"
#include "engine/scene/ActionCreate.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    // Negated so that not-a-number, for which every ordered comparison is false, is refused too.
    if (!(duration >= 0)) {
        log("action: invalid duration %f", static_cast<double>(duration));
        return false;
    }
    _duration = duration;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstStep = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    if (_firstStep) {
        _firstStep = false;
        _done = _duration <= 0;
        update(_done ? 1.0f : 0.0f);
        return;
    }
    _elapsed += dt;
    // Stored before update, so a callback that restarts the action does not have its fresh state
    // overwritten.
    _done = _elapsed >= _duration;
    float t = _duration > 0 ? static_cast<float>(std::min(1.0, _elapsed / _duration)) : 1.0f;
    update(t);
}

bool ActionInterval::isDone() const {
    return _done;
}

DelayTime* DelayTime::create(float duration) {
    return detail::finishInterval(new DelayTime(), duration);
}

} // namespace engine

#include "kvlib/ui/actions/kvActionShake.h"

#include "kvlib/data/kvRandom.h"

#include "engine/scene/ActionCreate.h"
#include "engine/scene/Node.h"

namespace {

// One draw of the global generator mapped to [0, 1].
float RandomUnit() {
    return static_cast<float>(kvRandom::Global.ExtractNumber() & 0xFFFFu) / 65535.0f;
}

} // namespace

kvActionShake* kvActionShake::create(float duration, const engine::Vec2& amplitude) {
    auto* action = new kvActionShake();
    action->_amplitude = amplitude;
    return engine::detail::finishInterval(action, duration);
}

void kvActionShake::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        _startPosition = target->getPosition();
    }
}

void kvActionShake::update(float t) {
    if (!_target) {
        return;
    }
    float strength = 1.0f - 0.95f * t;
    engine::Vec2 a = _amplitude * strength;
    // Both numbers are drawn even for a still axis, so every shake uses the generator alike.
    float rx = RandomUnit();
    float ry = RandomUnit();
    _target->setPosition(_startPosition + engine::Vec2(2 * a.x * rx - a.x, 2 * a.y * ry - a.y));
}

void kvActionShake::stop() {
    if (_target) {
        _target->setPosition(_startPosition);
    }
    ActionInterval::stop();
}

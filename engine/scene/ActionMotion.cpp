/*
 * Interpolates a node's position, scale or rotation. Creation records only the goal or the change;
 * startWithTarget captures the node's current value, and update writes a value computed from that
 * start. MoveTo and RotateTo turn their goal into a delta at start and reuse the update of their
 * By base.
 */
#include "engine/scene/ActionMotion.h"

#include "engine/scene/ActionCreate.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

using detail::finishInterval;

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->_delta = delta;
    return finishInterval(action, duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getPosition();
}

// Computed from the captured start, not from the current position, so rounding does not build up,
// and a position set by other code meanwhile is overwritten.
void MoveBy::update(float t) {
    if (_target) _target->setPosition(_start + _delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->_end = position;
    return finishInterval(action, duration);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs the _start the base call has just captured: from (10, 0) to (30, 0) the delta is (20,
    // 0).
    _delta = _end - _start;
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->_endX = scaleX;
    action->_endY = scaleY;
    return finishInterval(action, duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* action = new RotateBy();
    action->_delta = deltaDegrees;
    return finishInterval(action, duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo();
    action->_end = degrees;
    return finishInterval(action, duration);
}

void RotateTo::startWithTarget(Node* target) {
    RotateBy::startWithTarget(target);
    // fmod drops whole turns and the two checks bring the rest into -180 to 180. From 350 to 10
    // the difference is -340, which becomes +20.
    float diff = std::fmod(_end - _start, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    _delta = diff;
}

} // namespace engine

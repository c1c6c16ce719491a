/*
 * Interval actions that blend a node's opacity or colour. The end value is set at creation, while
 * the start value is read from the target in startWithTarget, so a restarted action blends from
 * whatever the node has then.
 */
#include "engine/scene/ActionColor.h"

#include "engine/scene/ActionCreate.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

namespace {

uint8_t mix(uint8_t from, uint8_t to, float t) {
    // Progress outside 0..1 can carry v out of range, and casting such a float to uint8_t is
    // undefined, hence the clamp first. From 200 to 100 at t = 0.25 gives 175.
    float v = from + (static_cast<float>(to) - from) * t;
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

} // namespace

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->_to = opacity;
    return detail::finishInterval(action, duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(mix(_from, _to, t));
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->_to = 255;
    return detail::finishInterval(action, duration);
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->_to = 0;
    return detail::finishInterval(action, duration);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* action = new TintTo();
    action->_to = color;
    return detail::finishInterval(action, duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    if (_target) _target->setColor({mix(_from.r, _to.r, t), mix(_from.g, _to.g, t), mix(_from.b, _to.b, t)});
}

} // namespace engine

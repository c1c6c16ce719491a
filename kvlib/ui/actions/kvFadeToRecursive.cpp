/*
 * Interpolates from the target's opacity at the start to the requested one and writes each result
 * to the whole subtree.
 */
#include "kvlib/ui/actions/kvFadeToRecursive.h"

#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/scene/ActionCreate.h"
#include "engine/scene/Node.h"

#include <algorithm>

kvFadeToRecursive* kvFadeToRecursive::create(float duration, uint8_t opacity) {
    auto* action = new kvFadeToRecursive();
    action->_to = opacity;
    return engine::detail::finishInterval(action, duration);
}

void kvFadeToRecursive::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        // Only the target is read: descendants with another opacity jump to the common value in
        // the first update.
        _from = target->getOpacity();
    }
}

void kvFadeToRecursive::update(float t) {
    if (!_target) {
        return;
    }
    // Truncated towards zero; clamped because an overshooting curve may leave 0..255.
    float value = (static_cast<float>(_to) - static_cast<float>(_from)) * t + static_cast<float>(_from);
    // From 255 to 0, t = 0.5 gives 127.5 and sets 127; t = 1.1 gives -25.5 and sets 0.
    int opacity = std::clamp(static_cast<int>(value), 0, 255);
    kvNodeUtils::SetOpacityRecursive(_target, static_cast<uint8_t>(opacity));
}

/*
 * Turns an action's progress from 0 to 1 into the sprite frame to show. `create` fixes the
 * duration and each frame's start fraction, `startWithTarget` remembers the sprite and its frame,
 * `update` switches frames, and `stop` may put the old one back. Delays changed on the animation
 * after `create` have no effect here.
 */
#include "engine/render/Animate.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    // Zero loops count as one, here and in `update`.
    const float loops = float(std::max(1u, animation->getLoops()));
    if (!a->initWithDuration(animation->getDuration() * loops)) {
        delete a;
        return nullptr;
    }
    a->_animation = animation;
    const float total = animation->getTotalDelayUnits();
    float units = 0;
    // Records where each frame starts: delays of 1, 2 and 1 units give 0, 0.25 and 0.75.
    for (const auto& f : animation->getFrames()) {
        a->_splitTimes.push_back(total > 0 ? units / total : 0);
        units += std::max(f->getDelayUnits(), 0.0f);
    }
    a->_currentFrame = animation->getFrameCount() ? 0 : -1;
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    if (!_sprite) log("Animate: target is not a sprite");
    // Must be read before frame 0 is set below, or `stop` would restore the animation's own frame.
    _originalFrame = _sprite ? _sprite->getSpriteFrame() : nullptr;
    _currentFrame = _splitTimes.empty() ? -1 : 0;
    if (_sprite && !_splitTimes.empty()) _sprite->setSpriteFrame(_animation->getFrame(0)->getSpriteFrame());
}

void Animate::update(float t) {
    if (_splitTimes.empty()) return;
    const unsigned loops = std::max(1u, _animation->getLoops());
    // Progress within the current pass; the very end shows the last frame.
    float pass = std::clamp(t, 0.0f, 1.0f) * float(loops);
    int loop = int(std::floor(pass));
    float local = pass - float(loop);
    // At t = 1 the floor lands one past the last loop, so this steps back to that loop's end.
    if (loop >= int(loops)) {
        loop = int(loops) - 1;
        local = 1;
    }
    int index = 0;
    // The last frame to start at or before this point wins, so a frame of zero length gives way to
    // the one after it.
    for (size_t i = 0; i < _splitTimes.size(); ++i)
        if (_splitTimes[i] <= local) index = int(i);
    if (local >= 1) index = int(_splitTimes.size()) - 1;
    if (index == _currentFrame) return;
    _currentFrame = index;
    if (_sprite) _sprite->setSpriteFrame(_animation->getFrame(size_t(index))->getSpriteFrame());
}

void Animate::stop() {
    if (_sprite && _animation->getRestoreOriginalFrame() && _originalFrame)
        _sprite->setSpriteFrame(_originalFrame.get());
    _sprite = nullptr;
    _originalFrame.reset();
    ActionInterval::stop();
}

} // namespace engine

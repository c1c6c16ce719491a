/*
 * Holds one retained animation per name in a single shared map.
 */
#include "engine/render/AnimationCache.h"

namespace engine {

AnimationCache& AnimationCache::getInstance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) _animations[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second.get();
}

void AnimationCache::purge() {
    // The map is emptied before the references go at return, so code run by a destructor finds an
    // empty cache.
    auto animations = std::move(_animations);
    _animations.clear();
}

} // namespace engine

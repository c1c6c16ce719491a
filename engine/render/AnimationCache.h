#pragma once

#include "engine/render/Animation.h"

#include <map>
#include <string>

namespace engine {

// Animations by name.
class AnimationCache {
  public:
    static AnimationCache& getInstance();

    // Replaces an animation of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when missing.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name) { _animations.erase(name); }
    size_t size() const { return _animations.size(); }
    void purge();
    void reset() { purge(); }

  private:
    AnimationCache() = default;

    std::map<std::string, RefPtr<Animation>> _animations;
};

} // namespace engine

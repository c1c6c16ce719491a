#pragma once

#include "engine/render/Animation.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

class Sprite;

// Plays an animation on a sprite: the frames in order, each for its delay units, `loops` times.
// The current frame index is the frame shown (0 before the first update; -1 without frames).
class Animate : public ActionInterval {
  public:
    // Autoreleased; null for a null animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return _animation.get(); }
    int getCurrentFrameIndex() const { return _currentFrame; }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

  protected:
    Animate() = default;

  private:
    RefPtr<Animation> _animation;
    std::vector<float> _splitTimes; // fraction of one pass at which each frame starts
    int _currentFrame = -1;
    Sprite* _sprite = nullptr;
    RefPtr<SpriteFrame> _originalFrame;
};

} // namespace engine

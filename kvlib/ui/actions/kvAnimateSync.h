#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Action.h"

namespace engine {
class Animation;
class Sprite;
} // namespace engine

// Shows on its target the frame of its own animation that another sprite's animation is showing,
// so two sprites animate in step. The source's action with the tag is expected to be a
// repeat-forever around a frame animation. Never done: it runs until stopped.
class kvAnimateSync : public engine::Action {
  public:
    // Autoreleased; null when the source or the animation is null.
    static kvAnimateSync* create(engine::Sprite* source, int tag, engine::Animation* animation);

    // Hides the target until the first synchronised frame.
    void startWithTarget(engine::Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    bool isDone() const override { return false; }

  private:
    kvAnimateSync() = default;
    void _Sync();

    engine::RefPtr<engine::Sprite> _source;
    int _actionTag = engine::Action::INVALID_TAG;
    engine::RefPtr<engine::Animation> _animation;
};

#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Base of every action. The manager calls startWithTarget once, step(dt) once per frame until
// isDone, then stop once (also when the action is removed early). Subclasses may override any
// of these; overrides of startWithTarget and stop call the base. After stop the target is null,
// which composite actions use to notice that a callback stopped them mid-step.
class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    // t is the progress, 0 at the start and 1 at the end (easing may overshoot either side).
    virtual void update(float t);
    virtual bool isDone() const;

    Node* getTarget() const { return _target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

  protected:
    Action() = default;

    Node* _target = nullptr;
    int _tag = INVALID_TAG;
};

// An action with a known length in seconds.
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

  protected:
    float _duration = 0;
};

} // namespace engine

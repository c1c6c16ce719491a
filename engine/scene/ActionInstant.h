#pragma once

#include "engine/scene/Action.h"

#include <functional>

namespace engine {

// Zero-length action: its work happens in update(1), called by its only step.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }

  protected:
    ActionInstant() = default;

  private:
    bool _done = false;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    void update(float t) override;
};

// Removes the target from its parent, with cleanup (its actions and schedules stop).
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create();
    void update(float t) override;
};

// Calls a function. The action stays alive through the call even if the call stops it.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;

  private:
    std::function<void()> _function;
};

} // namespace engine

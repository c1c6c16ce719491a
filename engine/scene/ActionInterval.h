#pragma once

#include "engine/scene/Action.h"

namespace engine {

// An action spread over a duration, driven through update(t).
//
// Frame-time convention: the first step after start does not advance time; it calls update(0),
// or update(1) when the duration is 0, so a zero-length interval is complete in its first step.
// Every later step adds dt to the elapsed time and calls update(min(elapsed / duration, 1)).
// The action is done once elapsed >= duration. So an action of N frames' length started in
// frame k (or during frame k's input) shows t = 0 in frame k and t = 1 in frame k + N.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

    float getElapsed() const { return static_cast<float>(_elapsed); }

    // Sets the duration; fails (logs, returns false) on a negative or not-a-number one.
    bool initWithDuration(float duration);

  protected:
    ActionInterval() = default;

  private:
    double _elapsed = 0; // double so that N frames of 1/N s add up to at least 1 s
    bool _firstStep = true;
    bool _done = false;
};

// Waits.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
};

} // namespace engine

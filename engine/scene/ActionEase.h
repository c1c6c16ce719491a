#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Easing curves; t is the progress in [0, 1]. Every curve is 0 at t = 0 and exactly 1 at t = 1.
enum class EaseType {
    QUARTIC_IN,      // t^4
    QUAD_IN,         // t^2
    SINE_IN,         // 1 - cos(t pi / 2)
    SINE_OUT,        // sin(t pi / 2)
    BACK_IN,         // overshoots below 0 early, overshoot 1.70158
    BACK_OUT,        // overshoots past 1 late, overshoot 1.70158
    QUARTIC_OUT,     // 1 - (t - 1)^4
    EXPONENTIAL_OUT, // 1 - 2^(-10 t), 1 at t = 1
    QUAD_OUT,        // t (2 - t)
    SINE_IN_OUT,     // (1 - cos(pi t)) / 2
    CUBIC_IN_OUT,    // 4 t^3 below 0.5, 1 - (2 - 2t)^3 / 2 above
};

float ease(EaseType type, float t);

// Plays any interval action (sequences and spawns included) through an easing curve.
// Duration is the inner action's.
class ActionEase : public ActionInterval {
  public:
    // Null (with a log line) when the action is null.
    static ActionEase* create(ActionInterval* action, EaseType type);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    ActionInterval* getInnerAction() const { return _inner.get(); }
    EaseType getEaseType() const { return _type; }

  private:
    RefPtr<ActionInterval> _inner;
    EaseType _type = EaseType::QUAD_IN;
};

} // namespace engine

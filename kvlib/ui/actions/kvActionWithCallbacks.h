#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/ActionInterval.h"

#include <functional>
#include <utility>
#include <vector>

// Plays a wrapped interval action and calls functions when its progress passes given fractions
// of the whole duration (0.5 = half way). Each callback runs once, in the first update whose
// progress passes its fraction: one at 0 in the first update past 0, one at 1 or more never.
class kvActionWithCallbacks : public engine::ActionInterval {
  public:
    using Callback = std::function<void()>;

    // Autoreleased, with the wrapped action's duration; null for a null action.
    static kvActionWithCallbacks* create(engine::ActionInterval* action);

    // May be called from a callback: the new one is visited from the next update on.
    void AddCallback(float fraction, Callback callback);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;

    engine::ActionInterval* GetInnerAction() const { return _inner.get(); }

  private:
    kvActionWithCallbacks() = default;

    engine::RefPtr<engine::ActionInterval> _inner;
    std::vector<std::pair<float, Callback>> _callbacks;
    float _lastProgress = 0;
    bool _innerRunning = false;
};

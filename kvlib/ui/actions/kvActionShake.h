#pragma once

#include "engine/core/Geometry.h"
#include "engine/scene/ActionInterval.h"

// Shakes the target about the place it had when the action started, with a strength falling
// linearly from 1 to 0.05. The target goes back to that place when the action stops, early or not.
class kvActionShake : public engine::ActionInterval {
  public:
    // Autoreleased; null for a bad duration. Amplitude in points, per axis.
    static kvActionShake* create(float duration, const engine::Vec2& amplitude);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;

    const engine::Vec2& GetAmplitude() const { return _amplitude; }

  private:
    kvActionShake() = default;

    engine::Vec2 _amplitude;
    engine::Vec2 _startPosition;
};

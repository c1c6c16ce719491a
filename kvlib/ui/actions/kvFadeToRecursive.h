#pragma once

#include "engine/scene/ActionInterval.h"

#include <cstdint>

// Fades the target and every descendant to one opacity, so children that do not inherit their
// parent's opacity fade along.
class kvFadeToRecursive : public engine::ActionInterval {
  public:
    // Autoreleased; null for a bad duration.
    static kvFadeToRecursive* create(float duration, uint8_t opacity);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

  private:
    kvFadeToRecursive() = default;

    uint8_t _to = 255;
    uint8_t _from = 255;
};

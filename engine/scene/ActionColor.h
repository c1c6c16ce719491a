#pragma once

#include "engine/core/Color.h"
#include "engine/scene/ActionInterval.h"

#include <cstdint>

namespace engine {

// Opacity from the target's opacity at start to `opacity`; values are truncated and clamped
// to 0..255 (easing may overshoot).
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    uint8_t _to = 255, _from = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
};

// Colour from the target's colour at start to `color`.
class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B _to, _from;
};

} // namespace engine

#pragma once

#include "kvlib/core/kvLoadingAnimation.h"

#include "engine/core/Ref.h"

namespace engine {
class Node;
class ProgressTimer;
class Sprite;
} // namespace engine

// The maker's logo filling in from left to right on the canvas while the contents load. Nothing
// shows until the logo texture is in the cache.
class LoadingAnimation : public kvLoadingAnimation {
  public:
    static constexpr float LOGO_X = 43;
    static constexpr float FADE_OUT_TIME = 0.1f;

    LoadingAnimation();
    ~LoadingAnimation() override;
    LoadingAnimation(const LoadingAnimation&) = delete;
    LoadingAnimation& operator=(const LoadingAnimation&) = delete;

    void FadeIn() override;
    void Update(float fraction) override;
    void FadeOut() override;

    engine::Node* GetRoot() const { return _root.get(); }
    engine::ProgressTimer* GetBar() const { return _bar; }
    engine::Sprite* GetSprite() const { return _sprite; }

  private:
    engine::RefPtr<engine::Node> _root;
    engine::ProgressTimer* _bar = nullptr;
    engine::Sprite* _sprite = nullptr;
};

#pragma once

#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SpriteFrame;
}
class kvSwipeStepped;

// One dot per page of a paged panel, the current page's dot drawn differently.
class kvSwipeDotsNode : public kvUILayoutableNode {
  public:
    // Autoreleased; null when a frame is missing.
    static kvSwipeDotsNode* create(const std::string& currentDotFrame, const std::string& otherDotFrame);

    // Rebuilds the dots for the panel (one dot without a panel).
    void Setup(kvSwipeStepped* panel);
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    int GetLastShownStep() const { return _lastStep; }

  private:
    kvSwipeDotsNode() = default;
    // The panel, when it still exists.
    kvSwipeStepped* _Panel() const;

    kvSwipeStepped* _panel = nullptr;
    int _lastStep = -1;
    engine::RefPtr<engine::SpriteFrame> _currentFrame;
    engine::RefPtr<engine::SpriteFrame> _otherFrame;
};

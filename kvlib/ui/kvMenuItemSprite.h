#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/MenuItemSprite.h"

#include <cstdint>
#include <functional>
#include <vector>

// The framework's button: a sprite menu item whose pressed look follows the touch one frame
// later (a press that ends within one frame shows nothing), optionally sinking a node or
// changing the normal image's opacity while pressed.
class kvMenuItemSprite : public engine::MenuItemSprite {
  public:
    enum Mode : int32_t { MODE_NONE = 0, MODE_MOVE = 1, MODE_OPACITY = 2 };
    // The child moved by MODE_MOVE when no node is given.
    static constexpr int SPECIAL_NODE_TAG = 108;
    static constexpr float MOVE_RATIO_Y = -0.074f;

    // Autoreleased; null without a normal image.
    static kvMenuItemSprite* create(engine::Node* normalImage, engine::Node* selectedImage,
                                    Callback callback);

    void SetMode(Mode mode, engine::Vec2 moveRatio, engine::Node* specialNode = nullptr);
    void SetMode(Mode mode, uint8_t releasedOpacity, uint8_t pressedOpacity);
    // Sinks the node by 7.4 % of the normal image's height while pressed.
    void SetMoveMode(engine::Node* specialNode = nullptr);
    // Shows the pressed look while set, whatever the touches do.
    void SetForceSelected(bool forced) { _forced = forced; }
    void ApplyMoveMode();

    // The menu's touch hooks only record the press; the look changes at the next frame.
    void selected() override;
    void unselected() override;
    void update(float dt) override;

    Mode GetMode() const { return _mode; }
    bool IsPressed() const { return _pressed; }
    bool IsShownSelected() const { return _shown; }
    engine::Node* GetSpecialNode() const { return _specialNode; }
    engine::Vec2 GetRestPosition() const { return _restPosition; }
    engine::Vec2 GetPressedPosition() const { return _pressedPosition; }

    // Called in order when the shown state turns on or off.
    std::vector<std::function<void()>> onSelected;
    std::vector<std::function<void()>> onUnselected;

  protected:
    kvMenuItemSprite() = default;
    // The engine's item set-up, then the per-frame check of the pressed look.
    bool _Init(engine::Node* normalImage, engine::Node* selectedImage, Callback callback);
    void _CheckSelectedChange();
    bool _IsSelected() const { return _pressed || _forced; }

  private:
    static engine::Vec2 _Unknown();
    bool _RestKnown() const { return !(_restPosition == _Unknown()); }
    void _LearnRestPosition();
    static void _RunAll(const std::vector<std::function<void()>>& functions);

    engine::Vec2 _restPosition = _Unknown();
    engine::Vec2 _pressedPosition;
    Mode _mode = MODE_NONE;
    engine::Node* _specialNode = nullptr;
    engine::Vec2 _moveRatio;
    uint8_t _releasedOpacity = 0;
    uint8_t _pressedOpacity = 0;
    bool _shown = false;
    bool _pressed = false;
    bool _forced = false;
};

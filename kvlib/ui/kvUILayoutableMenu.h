#pragma once

#include "kvlib/ui/kvButtonLayerListener.h"
#include "kvlib/ui/kvUILayoutable.h"

#include "engine/scene/Menu.h"

#include <string>

// A menu placed by layouts that takes touches only while its button layer is the current one.
class kvUILayoutableMenu : public engine::Menu, public kvUILayoutable, public kvButtonLayerListener {
  public:
    // Tag of layoutable menus; bounding boxes ignore the menu's own box.
    static constexpr int MENU_TAG = 100;

    // Autoreleased, tag 100, anchor (0.5, 0.5), no size, at (0, 0), enabled exactly when layer 0
    // is the current layer.
    static kvUILayoutableMenu* create(const std::string& name = "");

    // Disabling also releases an item being pressed.
    void SetEnable(bool enable) override { setEnabled(enable); }

    engine::Node* GetNode() override { return this; }
    void onEnter() override;

  protected:
    kvUILayoutableMenu() = default;
};

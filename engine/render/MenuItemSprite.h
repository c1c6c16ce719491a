#pragma once

#include "engine/scene/MenuItem.h"

namespace engine {

// A menu item shown by images: a normal one and an optional selected one (no disabled image). The
// images are children anchored at the item's bottom-left; the item's content size is the normal
// image's. Selecting shows the selected look and unselecting the normal one; subclasses that
// delay the look call showNormalImage / showSelectedImage themselves.
class MenuItemSprite : public MenuItem {
  public:
    // Autoreleased; null without a normal image.
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage = nullptr,
                                  Callback callback = nullptr);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }

    void selected() override;
    void unselected() override;

    // The selected look shows the selected image (the normal one when there is none).
    void showNormalImage();
    void showSelectedImage();
    bool isShowingSelectedImage() const { return _showingSelected; }

  protected:
    MenuItemSprite() = default;

  private:
    void _replaceImage(Node*& slot, Node* image);
    void _applyLook();

    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    bool _showingSelected = false;
};

} // namespace engine

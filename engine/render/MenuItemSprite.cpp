/*
 * Keeps up to two image nodes as children and shows one of them according to a single flag.
 * Selection changes set the flag, image changes fill a slot, and both end in _applyLook, which
 * derives the visibility of both images.
 */
#include "engine/render/MenuItemSprite.h"

namespace engine {

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Callback callback) {
    if (!normalImage) return nullptr;
    auto* item = new MenuItemSprite();
    item->setCallback(std::move(callback));
    item->setNormalImage(normalImage);
    item->setSelectedImage(selectedImage);
    item->autorelease();
    return item;
}

// The slots are raw pointers, so the old child is removed before its slot is overwritten.
void MenuItemSprite::_replaceImage(Node*& slot, Node* image) {
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    _replaceImage(_normal, image);
    // The size is copied now and does not follow later changes of the image; setting the same
    // image again refreshes it.
    setContentSize(image ? image->getContentSize() : Size());
    _applyLook();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    _replaceImage(_selectedImage, image);
    _applyLook();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    showSelectedImage();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showNormalImage();
}

void MenuItemSprite::showNormalImage() {
    _showingSelected = false;
    _applyLook();
}

void MenuItemSprite::showSelectedImage() {
    _showingSelected = true;
    _applyLook();
}

void MenuItemSprite::_applyLook() {
    const bool selectedShown = _showingSelected && _selectedImage;
    if (_normal) _normal->setVisible(!selectedShown);
    if (_selectedImage) _selectedImage->setVisible(selectedShown);
}

} // namespace engine

/*
 * A button that separates the touch from its look. The touch hooks set a flag, and the per-frame
 * update compares the wanted state with the shown one; only on a difference does it swap the
 * image, apply the mode and run the callbacks.
 */
#include "kvlib/ui/kvMenuItemSprite.h"

#include "engine/core/Log.h"

#include <limits>

engine::Vec2 kvMenuItemSprite::_Unknown() {
    // The largest float on both axes marks a rest position that has not been learned yet;
    // _RestKnown compares against it.
    return {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
}

kvMenuItemSprite* kvMenuItemSprite::create(engine::Node* normalImage, engine::Node* selectedImage,
                                           Callback callback) {
    auto* item = new kvMenuItemSprite();
    if (!item->_Init(normalImage, selectedImage, std::move(callback))) {
        // The item is not in the autorelease pool yet, so the reference from new is given up by
        // hand.
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool kvMenuItemSprite::_Init(engine::Node* normalImage, engine::Node* selectedImage, Callback callback) {
    if (!normalImage) {
        engine::log("menu item needs a normal image");
        return false;
    }
    setNormalImage(normalImage);
    setSelectedImage(selectedImage);
    setCallback(std::move(callback));
    // Without the scheduled update, presses would be recorded but never shown.
    scheduleUpdate();
    return true;
}

void kvMenuItemSprite::SetMode(Mode mode, engine::Vec2 moveRatio, engine::Node* specialNode) {
    _mode = mode;
    _moveRatio = moveRatio;
    _specialNode = specialNode ? specialNode : getChildByTag(SPECIAL_NODE_TAG);
    if (mode == MODE_MOVE) {
        // Forgetting the old position makes the next press learn it from the node chosen here.
        _restPosition = _Unknown();
        if (!_specialNode) engine::log("special node required when using MOVE");
    }
}

void kvMenuItemSprite::SetMode(Mode mode, uint8_t releasedOpacity, uint8_t pressedOpacity) {
    _mode = mode;
    _releasedOpacity = releasedOpacity;
    _pressedOpacity = pressedOpacity;
}

void kvMenuItemSprite::SetMoveMode(engine::Node* specialNode) {
    SetMode(MODE_MOVE, {0, MOVE_RATIO_Y}, specialNode);
}

void kvMenuItemSprite::_LearnRestPosition() {
    // Read only while unknown; reading it again on a node that is already sunk would make the
    // offset add up.
    if (!_RestKnown()) _restPosition = _specialNode->getPosition();
    engine::Size size = getNormalImage() ? getNormalImage()->getContentSize() : engine::Size();
    // With a normal image 100 high and the ratio (0, -0.074), the pressed position lies 7.4 below
    // the rest position.
    _pressedPosition = {_restPosition.x + size.width * _moveRatio.x,
                        _restPosition.y + size.height * _moveRatio.y};
}

void kvMenuItemSprite::ApplyMoveMode() {
    if (!_specialNode) return;
    _LearnRestPosition();
    _specialNode->setPosition(_pressedPosition);
}

void kvMenuItemSprite::selected() {
    // Goes straight to MenuItem, past MenuItemSprite, because the image is changed in
    // _CheckSelectedChange.
    engine::MenuItem::selected();
    _pressed = true;
}

void kvMenuItemSprite::unselected() {
    engine::MenuItem::unselected();
    _pressed = false;
}

void kvMenuItemSprite::update(float) {
    _CheckSelectedChange();
}

void kvMenuItemSprite::_RunAll(const std::vector<std::function<void()>>& functions) {
    // A copy: a callback may append to the list it is called from.
    const std::vector<std::function<void()>> calls = functions;
    for (const auto& call : calls)
        if (call) call();
}

void kvMenuItemSprite::_CheckSelectedChange() {
    bool shown = _IsSelected();
    if (shown == _shown) return;
    // Stored before the callbacks run, so a check made from inside one does not repeat the same
    // change.
    _shown = shown;
    engine::RefPtr<kvMenuItemSprite> keep(this); // a callback may remove the button
    if (shown) {
        showSelectedImage();
        if (_mode == MODE_OPACITY && getNormalImage()) getNormalImage()->setOpacity(_pressedOpacity);
        if (_mode == MODE_MOVE) ApplyMoveMode();
        _RunAll(onSelected);
    } else {
        showNormalImage();
        if (_mode == MODE_OPACITY && getNormalImage()) getNormalImage()->setOpacity(_releasedOpacity);
        // The node stays put if no press has learned its position, since the marker value would
        // throw it far off screen.
        if (_mode == MODE_MOVE && _specialNode && _RestKnown()) _specialNode->setPosition(_restPosition);
        _RunAll(onUnselected);
    }
}

/*
 * A node with a callback, a pressed flag and a hit box that can be larger than its content.
 * Selecting and activating are independent: activate checks the enabled flag and the callback, not
 * whether the item is selected.
 */
#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    item->_callback = std::move(callback);
    item->autorelease();
    return item;
}

MenuItem::MenuItem() {
    _anchorPoint = {0.5f, 0.5f};
    _cascadeOpacity = true;
    _cascadeColor = true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    RefPtr<MenuItem> self(this); // the callback may remove the item from the tree
    // Calls a copy, so the callback may replace itself through setCallback while it runs.
    Callback callback = _callback;
    callback(this);
}

void MenuItem::selected() {
    _selected = true;
}
void MenuItem::unselected() {
    _selected = false;
}

Rect MenuItem::_localHitBox() const {
    float w = _contentSize.width, h = _contentSize.height, f = _touchAreaFactor;
    // Grows equally on all sides: a 100 by 50 item with factor 1.4 gives origin (-20, -10) and
    // size 140 by 70.
    return {-(f - 1) * w / 2, -(f - 1) * h / 2, w * f, h * f};
}

Rect MenuItem::rect() const {
    return getNodeToParentTransform().applyToRect(_localHitBox());
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // Testing in the item's own space undoes the rotation and scale of the item and its ancestors.
    Vec2 p = convertToNodeSpace(worldPoint);
    Rect box = _localHitBox();
    return p.x >= box.getMinX() && p.x < box.getMaxX() && p.y >= box.getMinY() && p.y < box.getMaxY();
}

} // namespace engine

/*
 * Finds the item under a point and releases pressed items when the menu is disabled. Only direct
 * children that are MenuItems count; other children are passed over.
 */
#include "engine/scene/Menu.h"

#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create() {
    auto* menu = new Menu();
    menu->autorelease();
    return menu;
}

Menu::Menu() {
    _anchorPoint = {0.5f, 0.5f};
    _cascadeOpacity = true;
    _cascadeColor = true;
}

void Menu::setEnabled(bool enabled) {
    _enabled = enabled;
    if (enabled) return;
    // Items may be pressed by a router the menu knows nothing of; release them all.
    std::vector<RefPtr<Node>> children(getChildren().begin(), getChildren().end());
    for (auto& child : children) {
        auto* item = dynamic_cast<MenuItem*>(child.get());
        if (item && item->isSelected()) item->unselected();
    }
}

MenuItem* Menu::getItemAtWorldPoint(const Vec2& worldPoint) const {
    if (!_enabled) return nullptr;
    // Starts at the menu itself, so a hidden menu or any hidden ancestor rules out every item.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return nullptr;
    const auto& children = getChildren();
    // Last drawn is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A disabled or hidden item does not block the point: the search goes on to the items
        // beneath it.
        if (item && item->isEnabled() && item->isVisible() && item->containsWorldPoint(worldPoint))
            return item;
    }
    return nullptr;
}

} // namespace engine

#include "kvlib/ui/kvUILayoutableMenu.h"

kvUILayoutableMenu* kvUILayoutableMenu::create(const std::string& name) {
    auto* menu = new kvUILayoutableMenu();
    menu->setTag(MENU_TAG);
    menu->setAnchorPoint({0.5f, 0.5f});
    menu->setContentSize({0, 0});
    menu->setPosition(0, 0);
    if (!name.empty()) menu->setName(name);
    // A menu made while a popup is open must not take that popup's touches.
    menu->BringInLine();
    menu->autorelease();
    return menu;
}

void kvUILayoutableMenu::onEnter() {
    engine::Menu::onEnter();
    _ApplyLayout();
}

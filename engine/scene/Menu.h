#pragma once

#include "engine/scene/Node.h"

namespace engine {

class MenuItem;

// A node holding menu items. It has no touch listener of its own: the game's router selects and
// activates items. Cascades opacity and colour to its items.
class Menu : public Node {
  public:
    static Menu* create();
    Menu* asMenu() override { return this; }

    // Disabling also unselects every selected child item, so no item stays pressed.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // The topmost enabled, visible child item whose hit box holds the world point, or null.
    MenuItem* getItemAtWorldPoint(const Vec2& worldPoint) const;

  protected:
    Menu();

  private:
    bool _enabled = true;
};

} // namespace engine

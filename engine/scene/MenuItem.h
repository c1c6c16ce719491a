#pragma once

#include "engine/scene/Node.h"

#include <functional>

namespace engine {

// A pressable node. Anchored at (0.5, 0.5); cascades opacity and colour to its children.
// Whoever routes touches selects and unselects items directly and calls activate on release.
class MenuItem : public Node {
  public:
    using Callback = std::function<void(MenuItem* item)>;

    static MenuItem* create(Callback callback = nullptr);
    MenuItem* asMenuItem() override { return this; }

    void setCallback(Callback callback) { _callback = std::move(callback); }
    // Calls the callback with this item, if enabled. The item stays alive through the call even
    // when the callback removes it.
    virtual void activate();
    // Sets the selected flag; subclasses show a pressed look.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Grows the hit box about its centre: 1.4 makes it 40% wider and taller.
    void setTouchAreaFactor(float factor) { _touchAreaFactor = factor; }
    float getTouchAreaFactor() const { return _touchAreaFactor; }
    // The hit box in the parent's space: the content box grown by the factor, through the
    // node-to-parent transform.
    Rect rect() const;
    // Whether a world point falls in the grown content box (min inclusive, max exclusive).
    bool containsWorldPoint(const Vec2& worldPoint) const;

  protected:
    MenuItem();

  private:
    Rect _localHitBox() const;

    Callback _callback;
    bool _selected = false;
    bool _enabled = true;
    float _touchAreaFactor = 1;
};

} // namespace engine

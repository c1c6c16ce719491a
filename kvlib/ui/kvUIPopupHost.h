#pragma once

#include "engine/core/Geometry.h"

#include <functional>
#include <string>

namespace engine {
class Node;
class MenuItem;
} // namespace engine
class kvUILayoutableMenu;

// The pixel canvas popups live in. Popups lay themselves out in its grid of whole pixels and
// leave drawing and touch routing to it.
class kvUIPopupHost {
  public:
    virtual ~kvUIPopupHost() = default;

    // The grid in pixels.
    virtual int GetGridWidth() const = 0;
    virtual int GetGridHeight() const = 0;
    // Adds a popup's main node to the canvas.
    virtual void AddPopupNode(engine::Node* node, int zOrder) = 0;
    // A screen point in grid pixels.
    virtual engine::Vec2 ScreenToGrid(engine::Vec2 screenPoint) const = 0;
    // Set by an item's action so that the touch routing goes on to the items after it.
    virtual void SetPassThrough(bool passThrough) = 0;

    // The answer button of a popup, added to the menu; null builds the framework's own green
    // button. A button whose content node carries tag 105 (and its images tag 106) is sized
    // to the widest answer.
    virtual engine::MenuItem* CreateAnswerButton(kvUILayoutableMenu* /*menu*/, const std::string& /*label*/,
                                                 std::function<void()> /*action*/) {
        return nullptr;
    }
};

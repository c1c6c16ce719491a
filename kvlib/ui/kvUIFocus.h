#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/MenuItem.h"

#include <functional>
#include <map>
#include <vector>

namespace engine {
class Node;
} // namespace engine

// Keyboard focus among the buttons that take a tap now. The owner hands it, every frame, the
// buttons of the screen with their boxes (in any one space with y up) and the button layer they are
// on; the keys then move the focus by direction or in reading order, and press the focused button
// through the same activation a tap uses.
//
// The focus is not shown until a key asks for it, and a touch hides it again. It follows the
// screen: a button that goes away (hidden, disabled, covered by a popup) loses the focus to the
// screen's preferred button, and closing a popup gives back the button focused before it opened.
class kvUIFocus {
  public:
    enum class Direction { LEFT, RIGHT, UP, DOWN };

    struct Candidate {
        engine::MenuItem* item = nullptr;
        engine::Rect box;
        // On a node sliding to another layout (IsSliding): taken only while it stands still.
        bool sliding = false;
    };
    // The button a screen starts on; null: the first in reading order.
    using Preferred = std::function<engine::MenuItem*(const std::vector<Candidate>& candidates)>;

    // Frames a new screen may take to bring in its preferred button before the first button in
    // reading order is taken instead (a screen slides in over about a fifth of a second).
    static constexpr int REHOME_WAIT_FRAMES = 30;

    // The buttons under root that a tap reaches now, in tree order: visible all the way down from
    // root (root itself may be hidden), outside any disabled layoutable menu, enabled, and drawn
    // (items without an image are hit areas).
    static void Collect(engine::Node* root, std::vector<engine::MenuItem*>& out);
    // Whether the node or one above it, up to root, runs a layout tween: arriving, leaving, or
    // asked to stay where it is.
    static bool IsSliding(const engine::Node* node, const engine::Node* root);
    // Index of the nearest candidate lying the given way from `from` (its centre strictly beyond
    // from's centre); ones overlapping from's row or column win over ones beside it. -1: none.
    static int PickToward(const std::vector<Candidate>& candidates, const engine::Rect& from,
                          Direction direction, const engine::MenuItem* skip = nullptr);
    // Candidate indices from the top row down, each row left to right.
    static std::vector<int> ReadingOrder(const std::vector<Candidate>& candidates);

    ~kvUIFocus();

    void SetPreferred(Preferred preferred) { _preferred = std::move(preferred); }
    // Every frame, before the keys: the buttons now and the button layer they are on. A button
    // whose box changed since the last refresh is on its way and does not count; a sliding one
    // counts only once it was seen standing.
    void Refresh(std::vector<Candidate> candidates, int layer);
    // The screen changed: focus its preferred button as soon as it is there.
    void Rehome();

    // Reveals the focus; with none yet, on the preferred button.
    void Show();
    // A touch: the focus is no longer shown and a held key press is dropped.
    void Hide();
    bool IsShown() const { return _shown; }

    // Moves the focus the given way; the first key only reveals it. True when it moved.
    bool Move(Direction direction);
    // Tab and Shift+Tab: the next or previous button in reading order, wrapping round.
    bool Next(bool backwards);
    // Focuses that button, when it is a candidate.
    bool Focus(const engine::MenuItem* item);

    // Enter or Space went down: the focused button looks pressed.
    void Press();
    // The key came up: the pressed button, still focused and still there, is activated. True when
    // a button was activated.
    bool Release();

    engine::MenuItem* GetFocused() const { return _focused.get(); }
    engine::MenuItem* GetPressed() const { return _pressed.get(); }
    // The focused candidate as last refreshed; null when nothing is focused.
    const Candidate* GetFocusedCandidate() const;
    const std::vector<Candidate>& GetCandidates() const { return _candidates; }

  private:
    int _IndexOf(const engine::MenuItem* item) const;
    engine::MenuItem* _PreferredItem(bool fallback) const;
    void _DropPress();

    std::vector<Candidate> _candidates;
    // Every button's box at the last refresh, sliding or not; only compared, never followed.
    std::vector<Candidate> _lastBoxes;
    engine::RefPtr<engine::MenuItem> _focused;
    engine::RefPtr<engine::MenuItem> _pressed;
    // The button focused on each lower layer while a popup covers it.
    std::map<int, engine::RefPtr<engine::MenuItem>> _byLayer;
    int _layer = 0;
    bool _layerKnown = false;
    bool _shown = false;
    int _rehomeFrames = 0;
    Preferred _preferred;
};

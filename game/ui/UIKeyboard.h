#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Mutation.h"
#include "game/ui/UI.h"

#include "kvlib/ui/kvUIFocus.h"

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class MenuItem;
class Node;
} // namespace engine

// The keyboard and the mouse wheel on the desktop. Arrows, Tab and Shift+Tab move a focus frame
// among the buttons a tap reaches now; Enter and Space press the focused one as a tap would. In a
// level the keys name the move: I, D, S, V or 1 to 4 choose a mutation (while choosing one), T, C,
// A, G a letter (while choosing one), and Up, Down or the wheel move the position (while choosing
// it). The frame shows from the first key on and goes at the next touch.
class UIKeyboard {
  public:
    // Above popups and the house ad panel.
    static constexpr int FRAME_Z = 2000;
    static constexpr const char* FRAME_NAME = "focus";
    static constexpr const char* FRAME_IMAGE = "focus_frame.png";
    // Pixels between a button's edge and the frame.
    static constexpr int FRAME_MARGIN = 1;

    explicit UIKeyboard(UI& ui);
    ~UIKeyboard();
    UIKeyboard(const UIKeyboard&) = delete;
    UIKeyboard& operator=(const UIKeyboard&) = delete;

    // Builds the frame in the canvas.
    void Install();
    // Every frame, before the interface reads touches: the buttons now, then the keys and the wheel.
    void Update(float dt);

    kvUIFocus& GetFocus() { return _focus; }
    engine::Node* GetFrame() const { return _frame.get(); }

    // The mutation a key names while choosing one: I, D, S, V or 1 to 4.
    static std::optional<Mutation> MutationForKey(int code);
    // The letter a key names while choosing one: T, C, A or G.
    static std::optional<ACTG> LetterForKey(int code);
    // A button's box in canvas pixels as the canvas draws it (every position snapped to whole pixels).
    static engine::Rect CanvasBox(const engine::MenuItem* item, const engine::Node* main);

  private:
    void _Refresh();
    void _Key(int code, bool pressed);
    bool _Shortcut(int code);
    void _MovePosition(bool up);
    bool _TurnPage(kvUIFocus::Direction direction);
    // The candidate named `name` in the menu named `menu`; null when a tap cannot reach it now.
    engine::MenuItem* _Button(const std::string& menu, const std::string& name) const;
    engine::MenuItem* _Preferred(const std::vector<kvUIFocus::Candidate>& candidates) const;
    void _PlaceFrame();

    UI& _ui;
    kvUIFocus _focus;
    // Held so that the canvas may go first.
    engine::RefPtr<engine::Node> _frame;
    std::optional<UIMode> _lastMode;
    // The key (Enter or Space) holding the focused button down.
    int _pressKey = 0;
    float _wheel = 0;
};

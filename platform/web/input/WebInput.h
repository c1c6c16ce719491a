#pragma once

#include <map>
#include <string_view>

namespace engine {
class GLView;
}

namespace platform {

// The engine's key code for a DOM KeyboardEvent's `key`: the desktop's keyboard (Escape, Backspace
// and the browser's back key are the back key). NONE when the engine has no code for it.
int webKeyCode(std::string_view key);

// The page's pointer events as the view's fingers, as the desktop maps its mouse and fingers: the
// mouse's left button is touch 0 (and every mouse event also goes out as a mouse event); each touch
// or pen pointer takes the smallest free touch id from 1. Points are frame pixels, y from the top
// (the page multiplies CSS pixels by the device pixel ratio).
class WebPointers {
  public:
    static constexpr int MOUSE_TOUCH_ID = 0;
    enum class Phase { DOWN, MOVE, UP, CANCEL };

    explicit WebPointers(engine::GLView& view) : _view(view) {}

    // `button` is the DOM button (0 left, 1 middle, 2 right); ignored for touch pointers.
    void handle(Phase phase, int pointerId, bool isMouse, int button, float x, float yFromTop);
    // The page lost focus or went hidden: every finger down is cancelled.
    void cancelAll();

  private:
    void _mouse(Phase phase, int button, float x, float yFromTop);
    void _touch(Phase phase, int pointerId, float x, float yFromTop);

    engine::GLView& _view;
    bool _mouseDown = false;
    std::map<int, int> _touches; // pointer id -> touch id
};

} // namespace platform

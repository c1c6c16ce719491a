/*
 * Translates the page's keys and pointers into the engine's key codes, touches and mouse events.
 * handle sends a pointer event down the mouse or the touch path, and each path remembers what is
 * down, so that moves and releases reach the view as touches only after a matching press.
 * cancelAll clears that memory together with the view's touches.
 */
#include "platform/web/input/WebInput.h"

#include "engine/app/GLView.h"
#include "engine/scene/Event.h"

#include <algorithm>
#include <vector>

namespace platform {

int webKeyCode(std::string_view key) {
    using engine::KeyCode;
    if (key == "Escape" || key == "Backspace" || key == "BrowserBack" || key == "GoBack")
        return KeyCode::BACK;
    if (key == "Tab") return KeyCode::TAB;
    if (key == "Enter") return KeyCode::ENTER;
    // Must come before the single-character test below, which would answer NONE for a space.
    if (key == " " || key == "Spacebar") return KeyCode::SPACE;
    if (key == "ArrowLeft") return KeyCode::LEFT;
    if (key == "ArrowRight") return KeyCode::RIGHT;
    if (key == "ArrowUp") return KeyCode::UP;
    if (key == "ArrowDown") return KeyCode::DOWN;
    if (key.size() == 1) {
        char c = key[0];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return KeyCode::letter(c);
        if (c >= '0' && c <= '9') return KeyCode::digit(c - '0');
        return KeyCode::NONE;
    }
    if (key.size() <= 3 && key[0] == 'F') {
        int n = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return KeyCode::NONE;
            n = n * 10 + (c - '0');
        }
        // "F12" gives 1, then 1 * 10 + 2 = 12. "F13" is out of range, and "F05" is refused for its
        // leading zero. A lone "F" was already returned as a letter.
        if (n >= 1 && n <= 12 && key[1] != '0') return KeyCode::function(n);
    }
    return KeyCode::NONE;
}

void WebPointers::handle(Phase phase, int pointerId, bool isMouse, int button, float x, float yFromTop) {
    if (isMouse)
        _mouse(phase, button, x, yFromTop);
    else
        _touch(phase, pointerId, x, yFromTop);
}

void WebPointers::_mouse(Phase phase, int button, float x, float yFromTop) {
    float frameHeight = _view.getFrameSize().height;
    // Touches measure y from the bottom: in a frame 600 high, 100 from the top becomes 500. The
    // mouse events below keep y from the top.
    std::vector<engine::TouchPoint> touch{{MOUSE_TOUCH_ID, {x, frameHeight - yFromTop}}};
    int engineButton = button == 0   ? engine::EventMouse::BUTTON_LEFT
                       : button == 1 ? engine::EventMouse::BUTTON_MIDDLE
                       : button == 2 ? engine::EventMouse::BUTTON_RIGHT
                                     : engine::EventMouse::BUTTON_NONE;
    switch (phase) {
    case Phase::MOVE:
        _view.handleMouseMove(x, yFromTop);
        if (_mouseDown) _view.handleTouchesMove(touch);
        break;
    case Phase::DOWN:
        // Only the left button makes a touch, and a repeated down does not begin a second one; the
        // mouse event goes out either way.
        if (button == 0 && !_mouseDown) {
            _mouseDown = true;
            _view.handleTouchesBegin(touch);
        }
        _view.handleMouseDown(x, yFromTop, engineButton);
        break;
    case Phase::UP:
        if (button == 0 && _mouseDown) {
            _mouseDown = false;
            _view.handleTouchesEnd(touch);
        }
        _view.handleMouseUp(x, yFromTop, engineButton);
        break;
    case Phase::CANCEL:
        if (_mouseDown) {
            _mouseDown = false;
            _view.handleTouchesCancel(touch);
        }
        break;
    }
}

void WebPointers::_touch(Phase phase, int pointerId, float x, float yFromTop) {
    std::vector<engine::TouchPoint> touch{{0, {x, _view.getFrameSize().height - yFromTop}}};
    auto it = _touches.find(pointerId);
    if (phase == Phase::DOWN) {
        if (it != _touches.end()) return; // a second down of the same pointer
        int id = MOUSE_TOUCH_ID + 1;
        // Tries ids upwards until no pointer holds one: with 1 and 3 taken, the new finger gets 2.
        while (std::any_of(_touches.begin(), _touches.end(),
                           [id](const auto& entry) { return entry.second == id; }))
            ++id;
        _touches[pointerId] = id;
        touch[0].id = id;
        _view.handleTouchesBegin(touch);
        return;
    }
    if (it == _touches.end()) return; // moves of a pointer that is not down (hover)
    touch[0].id = it->second;
    if (phase == Phase::MOVE) {
        _view.handleTouchesMove(touch);
        return;
    }
    // The touch id is already copied, so the entry can go first, which frees the id before the
    // view is told.
    _touches.erase(it);
    if (phase == Phase::UP)
        _view.handleTouchesEnd(touch);
    else
        _view.handleTouchesCancel(touch);
}

void WebPointers::cancelAll() {
    const std::vector<engine::TouchPoint>& down = _view.getAllTouches();
    if (!down.empty()) {
        // The view returns a reference to its list, so a copy keeps the points steady while the
        // cancel is handled.
        std::vector<engine::TouchPoint> copy = down;
        _view.handleTouchesCancel(copy);
    }
    // Reset even when the view had no touches, so a late release of a cancelled pointer ends no
    // touch.
    _mouseDown = false;
    _touches.clear();
}

} // namespace platform

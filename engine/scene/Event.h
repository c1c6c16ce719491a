#pragma once

#include "engine/core/Geometry.h"

#include <utility>
#include <vector>

namespace engine {

class Touch;

// Key codes of keyboard events.
struct KeyCode {
    static constexpr int NONE = 0;
    // The back key; the desktop maps Escape and Backspace to it.
    static constexpr int BACK = 6;
    static constexpr int ESCAPE = BACK;
    static constexpr int TAB = 7;
    static constexpr int ENTER = 8;
    static constexpr int SPACE = 9;
    static constexpr int LEFT = 10;
    static constexpr int RIGHT = 11;
    static constexpr int UP = 12;
    static constexpr int DOWN = 13;
    // Shift+Tab: the desktop reports it as a key of its own, so no modifier state is needed.
    static constexpr int BACK_TAB = 14;
    // Letters and digits use their upper-case ASCII codes ('A' to 'Z', '0' to '9').
    static constexpr int letter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
    static constexpr int digit(int d) { return '0' + d; }
    // Function keys F1 to F12.
    static constexpr int F1 = 112;
    static constexpr int function(int n) { return F1 + n - 1; }
};

class Event {
  public:
    enum class Type { TOUCH, KEYBOARD, MOUSE };

    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;

    Type getType() const { return _type; }
    // Listeners after the current one do not see the event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

  private:
    Type _type;
    bool _stopped = false;
};

class EventTouch : public Event {
  public:
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch(Phase phase, std::vector<Touch*> touches)
        : Event(Type::TOUCH), _phase(phase), _touches(std::move(touches)) {}
    Phase getPhase() const { return _phase; }
    const std::vector<Touch*>& getTouches() const { return _touches; }

  private:
    Phase _phase;
    std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(int keyCode, bool pressed) : Event(Type::KEYBOARD), _keyCode(keyCode), _pressed(pressed) {}
    int getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _pressed; }

  private:
    int _keyCode;
    bool _pressed;
};

// Cursor coordinates as mouse events report them: x from the left, y from the TOP of the frame.
class EventMouse : public Event {
  public:
    enum class Kind { MOVE, DOWN, UP, SCROLL };
    static constexpr int BUTTON_NONE = -1, BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_MIDDLE = 2;

    EventMouse(Kind kind, float x, float yFromTop) : Event(Type::MOUSE), _kind(kind), _x(x), _y(yFromTop) {}
    Kind getMouseEventType() const { return _kind; }
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }
    Vec2 getLocation() const { return {_x, _y}; }
    int getMouseButton() const { return _button; }
    void setMouseButton(int button) { _button = button; }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }
    void setScroll(float x, float y) { _scrollX = x, _scrollY = y; }

  private:
    Kind _kind;
    float _x, _y;
    int _button = BUTTON_NONE;
    float _scrollX = 0, _scrollY = 0;
};

} // namespace engine

/*
 * Translates each SDL event into calls on the view, the event dispatcher or the application, and
 * answers false only for a quit or a window close. Window coordinates are scaled to frame pixels
 * by the ratio set from outside, so that ratio must be current before a resize or pointer event is
 * handled. The mouse flag and the finger map remember which touches are down; losing focus or
 * going to the background cancels them and clears both, after which late moves and releases start
 * no touch calls.
 */
#include "platform/sdl/SdlEventMapper.h"

#include "engine/app/Application.h"
#include "engine/app/GLView.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Buttons other than these three become BUTTON_NONE, and their mouse events are still passed on.
int engineButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return engine::EventMouse::BUTTON_LEFT;
    case SDL_BUTTON_RIGHT:
        return engine::EventMouse::BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE:
        return engine::EventMouse::BUTTON_MIDDLE;
    default:
        return engine::EventMouse::BUTTON_NONE;
    }
}

} // namespace

int SdlEventMapper::keyCodeFor(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return engine::KeyCode::BACK;
    case SDLK_TAB:
        return (modifiers & KMOD_SHIFT) ? engine::KeyCode::BACK_TAB : engine::KeyCode::TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return engine::KeyCode::ENTER;
    case SDLK_SPACE:
        return engine::KeyCode::SPACE;
    case SDLK_LEFT:
        return engine::KeyCode::LEFT;
    case SDLK_RIGHT:
        return engine::KeyCode::RIGHT;
    case SDLK_UP:
        return engine::KeyCode::UP;
    case SDLK_DOWN:
        return engine::KeyCode::DOWN;
    default:
        // These ranges rely on SDL numbering the keys in sequence. Keypad 0 comes after keypad 9
        // in SDL, so it cannot join the keypad range: keypad 7 gives 7 - 1 + 1 = 7, while keypad 0
        // needs its own line.
        if (key >= SDLK_a && key <= SDLK_z) return engine::KeyCode::letter(static_cast<char>(key));
        if (key >= SDLK_0 && key <= SDLK_9) return engine::KeyCode::digit(key - SDLK_0);
        if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return engine::KeyCode::digit(key - SDLK_KP_1 + 1);
        if (key == SDLK_KP_0) return engine::KeyCode::digit(0);
        if (key >= SDLK_F1 && key <= SDLK_F12) return engine::KeyCode::function(key - SDLK_F1 + 1);
        return engine::KeyCode::NONE;
    }
}

bool SdlEventMapper::handle(const SDL_Event& event) {
    float frameHeight = _view.getFrameSize().height;
    // Window coordinates name pixels; input points at their centres.
    auto pixelX = [this](int x) { return (static_cast<float>(x) + 0.5f) * _ratioX; };
    // With a ratio of 2, y = 10 becomes 21 pixels from the top. Mouse calls take that value as it
    // is; touches are y up, so they subtract it from the frame height.
    auto pixelYFromTop = [this](int y) { return (static_cast<float>(y) + 0.5f) * _ratioY; };

    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        _window(event.window);
        return true;
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return true; // the finger events carry it
        float x = pixelX(event.motion.x), y = pixelYFromTop(event.motion.y);
        _view.handleMouseMove(x, y);
        // The mouse counts as a touch only while the left button is held; plain hovering sends
        // just the mouse move.
        if (_mouseDown) _view.handleTouchesMove({{MOUSE_TOUCH_ID, {x, frameHeight - y}}});
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) return true;
        float x = pixelX(event.button.x), y = pixelYFromTop(event.button.y);
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        int button = engineButton(event.button.button);
        // Only a change of state makes a touch call. After a cancel _mouseDown is already false,
        // so the late release ends no touch, though the mouse-up call below still goes out.
        if (event.button.button == SDL_BUTTON_LEFT && down != _mouseDown) {
            _mouseDown = down;
            std::vector<engine::TouchPoint> touch{{MOUSE_TOUCH_ID, {x, frameHeight - y}}};
            if (down)
                _view.handleTouchesBegin(touch);
            else
                _view.handleTouchesEnd(touch);
        }
        if (down)
            _view.handleMouseDown(x, y, button);
        else
            _view.handleMouseUp(x, y, button);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        // The position is the pointer's at the time of handling, in window coordinates like the
        // other mouse events.
        SDL_GetMouseState(&mx, &my);
        // Positive y is always away from the player, whatever the system's "natural" scrolling.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        engine::EventDispatcher::getDefault()->dispatchMouseScroll(pixelX(mx), pixelYFromTop(my),
                                                                   flip * static_cast<float>(event.wheel.x),
                                                                   flip * static_cast<float>(event.wheel.y));
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        engine::Size frame = _view.getFrameSize();
        // SDL gives finger positions as fractions of the window with y down, so no pixel ratio is
        // applied. In a frame 800 high, y = 0.25 becomes 0.75 * 800 = 600, measured from the
        // bottom.
        engine::Vec2 at{event.tfinger.x * frame.width, (1 - event.tfinger.y) * frame.height};
        int id = _fingerId(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
        // Negative for a move or lift of a finger that is not in the map, for instance after its
        // touch was cancelled.
        if (id < 0) return true;
        std::vector<engine::TouchPoint> touch{{id, at}};
        if (event.type == SDL_FINGERDOWN) {
            _view.handleTouchesBegin(touch);
        } else if (event.type == SDL_FINGERMOTION) {
            _view.handleTouchesMove(touch);
        } else {
            _view.handleTouchesEnd(touch);
            // Forgotten only after the end call, which frees the id for the next finger.
            _fingers.erase(event.tfinger.fingerId);
        }
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat would turn one held Escape into many back presses.
        if (event.key.repeat) return true;
        if (event.key.keysym.sym == SDLK_F11 && _fullscreenToggle) {
            // The release is swallowed too, so the game does not see half a key press. Without a
            // toggle set, F11 goes on as an ordinary function key.
            if (event.type == SDL_KEYDOWN) _fullscreenToggle();
            return true;
        }
        int code = keyCodeFor(event.key.keysym.sym, event.key.keysym.mod);
        if (code != engine::KeyCode::NONE) _view.handleKey(code, event.type == SDL_KEYDOWN);
        return true;
    }
    default:
        return true;
    }
}

void SdlEventMapper::_window(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // A full screen asked for but not granted (no window manager) announces a size the window
        // never took: the display's own size wins.
        int width = event.data1, height = event.data2;
        // The source replaces width and height when it knows better. Its result is not needed as
        // long as a source that fails leaves both untouched.
        if (_windowSize) _windowSize(width, height);
        _resize(width, height);
        break;
    }
    // One minimise can announce itself through more than one of these events; the _background flag
    // makes the application hear of it once. The same holds for the events that bring the window
    // back.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        _enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        _enterForeground();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A button released outside the window might never arrive.
        _cancelTouches();
        break;
    default:
        break;
    }
}

void SdlEventMapper::_resize(int windowWidth, int windowHeight) {
    // A window of 800x600 with a ratio of 2 gives a frame of 1600x1200. Rounding keeps a
    // fractional ratio from losing a pixel to truncation.
    int width = static_cast<int>(std::lround(windowWidth * _ratioX));
    int height = static_cast<int>(std::lround(windowHeight * _ratioY));
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    engine::Size current = _view.getFrameSize();
    // An unchanged size stops here, so repeated resize events do not make the application lay
    // itself out again.
    if (current.width == static_cast<float>(width) && current.height == static_cast<float>(height)) return;
    // The view has its new size before the application is told of it.
    _view.setFrameSize(static_cast<float>(width), static_cast<float>(height));
    if (_app) _app->applicationScreenSizeChanged(width, height);
}

void SdlEventMapper::_enterBackground() {
    if (_background) return;
    _background = true;
    // Touches are cancelled before the application is told, so none is still held when it goes to
    // the background.
    _cancelTouches();
    if (_app) _app->applicationDidEnterBackground();
}

void SdlEventMapper::_enterForeground() {
    // The first show or expose of a new window also arrives here; without a background before it,
    // nothing is reported.
    if (!_background) return;
    _background = false;
    if (_app) _app->applicationWillEnterForeground();
}

void SdlEventMapper::_cancelTouches() {
    const std::vector<engine::TouchPoint>& down = _view.getAllTouches();
    if (!down.empty()) {
        // getAllTouches gives a reference, so the copy keeps the list whole even if the view
        // changes its own while cancelling.
        std::vector<engine::TouchPoint> copy = down;
        _view.handleTouchesCancel(copy);
    }
    _mouseDown = false;
    _fingers.clear();
}

// A known finger keeps its id. An unknown one gets an id only when `create` is set, otherwise -1,
// so a stray move cannot invent a touch.
int SdlEventMapper::_fingerId(SDL_FingerID finger, bool create) {
    auto it = _fingers.find(finger);
    if (it != _fingers.end()) return it->second;
    if (!create) return -1;
    // Smallest free id from 1, so ids stay small and are reused like fingers.
    int id = MOUSE_TOUCH_ID + 1;
    // With ids 1 and 3 in use, 1 is taken and 2 is free, so the new finger gets 2. The loop ends
    // because the map is finite.
    while (
        std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& entry) { return entry.second == id; }))
        ++id;
    _fingers[finger] = id;
    return id;
}

} // namespace platform

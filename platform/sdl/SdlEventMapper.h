#pragma once

#include <SDL.h>

#include <functional>
#include <map>

namespace engine {
class GLView;
class Application;
} // namespace engine

namespace platform {

// Turns SDL events into the view's input calls and the application's life-cycle calls:
// the left mouse button is touch 0 (plus the mouse events), fingers are touches 1 and up,
// Escape and Backspace are the back key, minimise and restore are background and foreground,
// a resize is a screen size change. Kept apart from the window so it can be fed made-up events.
class SdlEventMapper {
  public:
    static constexpr int MOUSE_TOUCH_ID = 0;

    // `app` may be null: then a resize sets the view's frame size directly.
    SdlEventMapper(engine::GLView& view, engine::Application* app) : _view(view), _app(app) {}

    // Frame pixels per window coordinate (above 1 on high-density screens).
    void setPixelRatio(float x, float y) { _ratioX = x, _ratioY = y; }

    // Returns false when the event asks to quit.
    bool handle(const SDL_Event& event);

    bool isInBackground() const { return _background; }
    bool isMouseTouchDown() const { return _mouseDown; }

    // SDL key to the engine's key code; 0 when the engine has no code for it. Shift+Tab is a key
    // of its own (BACK_TAB).
    static int keyCodeFor(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);

    // F11 runs this instead of reaching the game, when set (the window toggles full screen).
    void setFullscreenToggle(std::function<void()> toggle) { _fullscreenToggle = std::move(toggle); }
    // The window's size as the display has it, in place of the size a resize event announces;
    // false when it cannot tell.
    void setWindowSizeSource(std::function<bool(int& width, int& height)> source) {
        _windowSize = std::move(source);
    }

  private:
    void _window(const SDL_WindowEvent& event);
    void _resize(int windowWidth, int windowHeight);
    void _enterBackground();
    void _enterForeground();
    void _cancelTouches();
    int _fingerId(SDL_FingerID finger, bool create);

    engine::GLView& _view;
    engine::Application* _app;
    float _ratioX = 1, _ratioY = 1;
    bool _mouseDown = false;
    bool _background = false;
    std::map<SDL_FingerID, int> _fingers;
    std::function<bool(int& width, int& height)> _windowSize;
    std::function<void()> _fullscreenToggle;
};

} // namespace platform

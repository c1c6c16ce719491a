#pragma once

#include "engine/app/GLView.h"
#include "engine/render/Surface.h"
#include "platform/sdl/SdlEventMapper.h"
#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace engine {
class Application;
}

namespace platform {

// The desktop window: a resizable SDL window whose frame size is its drawable size in pixels.
class SdlView : public engine::GLView {
  public:
    // Opens the window (about `size`, shrunk to fit the screen keeping its shape). Null, with a log
    // line, when there is no display or SDL cannot open one. `app` receives the life-cycle calls.
    static std::unique_ptr<SdlView> open(const std::string& title, engine::Size size,
                                         engine::Application* app);
    ~SdlView() override;

    bool pollEvents() override;
    void present(const engine::RenderQueue& queue, engine::Color4B clearColor) override;
    void end() override;

    // Draws `queue` as present does and reads the result back from the renderer.
    bool capture(const engine::RenderQueue& queue, engine::Color4B clearColor, engine::Surface& out);

    bool isMinimised() const;
    // F11: between the window and the whole screen at the desktop's resolution.
    bool toggleFullscreen();
    bool isFullscreen() const;
    // The application was told it went to the background (minimised or hidden) and not yet back.
    bool isInBackground() const { return _events.isInBackground(); }
    bool usesCanvasPath() const { return _presenter && _presenter->lastFrameWasCanvas(); }
    SDL_Window* getWindow() const { return _window; }

  private:
    SdlView(const std::string& title, engine::Size frameSize, SDL_Window* window, SDL_Renderer* renderer,
            engine::Application* app);
    bool _outputSize(int& width, int& height) const;
    // The window's size on the X display, which a full screen nobody granted leaves as it was;
    // false elsewhere.
    bool _displayedSize(int& width, int& height) const;
    // Whether someone is there to grant a full screen (a window manager on X); true off X.
    bool _fullScreenGrantable() const;
    void _updatePixelRatio();

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    std::unique_ptr<SdlPresenter> _presenter; // before the renderer goes: its textures belong to it
    SdlEventMapper _events;
};

} // namespace platform

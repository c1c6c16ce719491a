#pragma once

#include "engine/core/Color.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Surface.h"

#include <SDL.h>

namespace engine {
class RenderQueue;
}

namespace platform {

// Puts frames on an SDL renderer. A frame that is only the canvas (one whole texture at a whole
// scale) uploads just the canvas and lets the renderer scale it with nearest filtering; any other
// frame is rasterised at the output size and uploaded whole.
class SdlPresenter {
  public:
    explicit SdlPresenter(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Draws into the renderer's target without presenting it. An output of zero size draws
    // nothing and returns false, as does an SDL failure (logged once).
    bool draw(const engine::RenderQueue& queue, engine::Color4B clearColor, int outputWidth,
              int outputHeight);

    // Which way the last drawn frame went.
    bool lastFrameWasCanvas() const { return _lastWasCanvas; }

  private:
    SDL_Texture* _streamingTexture(SDL_Texture*& slot, int& slotWidth, int& slotHeight, int width,
                                   int height);
    bool _fail(const char* what);

    SDL_Renderer* _renderer;
    SDL_Texture* _canvasTexture = nullptr;
    int _canvasWidth = 0, _canvasHeight = 0;
    SDL_Texture* _frameTexture = nullptr;
    int _frameWidth = 0, _frameHeight = 0;
    engine::Surface _frame;
    engine::Rasterizer _rasterizer;
    bool _lastWasCanvas = false;
    bool _failureLogged = false;
};

} // namespace platform

#pragma once

#include "engine/render/RenderQueue.h"

#include <SDL.h>

#include <map>

namespace bench {

// The comparison point: the same quads drawn by SDL2's own software renderer into an SDL surface of
// the canvas size (colour and alpha modulation, alpha blending). Handles axis-aligned quads, which
// is all the benchmark scene has.
class SdlSoftwareCanvas {
  public:
    SdlSoftwareCanvas(int width, int height);
    ~SdlSoftwareCanvas();
    SdlSoftwareCanvas(const SdlSoftwareCanvas&) = delete;
    SdlSoftwareCanvas& operator=(const SdlSoftwareCanvas&) = delete;

    bool ok() const { return _renderer != nullptr; }
    // Clears, draws the quads (the first `limit` of them), and waits for SDL to finish.
    void draw(const engine::RenderQueue& queue, size_t limit = SIZE_MAX);

  private:
    SDL_Texture* _texture(const engine::Texture2D* texture);

    int _height;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::map<const engine::Texture2D*, SDL_Texture*> _textures;
};

} // namespace bench

/*
 * Draws a render queue's quads through SDL into an off-screen surface. draw turns each quad's
 * transform and source rectangle into SDL rectangles, and _texture supplies an SDL copy of the
 * quad's texture, made at first use and kept until the destructor.
 */
#include "SdlSoftwareCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

SdlSoftwareCanvas::SdlSoftwareCanvas(int width, int height) : _height(height) {
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) std::fprintf(stderr, "SDL software renderer unavailable: %s\n", SDL_GetError());
}

SdlSoftwareCanvas::~SdlSoftwareCanvas() {
    // Textures go before the renderer, because destroying an SDL renderer also frees its textures
    // and these handles would then dangle.
    for (auto& [key, texture] : _textures)
        SDL_DestroyTexture(texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

SDL_Texture* SdlSoftwareCanvas::_texture(const engine::Texture2D* texture) {
    auto it = _textures.find(texture);
    if (it != _textures.end()) return it->second;
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                       texture->getPixelsWide(), texture->getPixelsHigh());
    SDL_UpdateTexture(t, nullptr, texture->getTexels().data(), texture->getPixelsWide() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    _textures[texture] = t;
    return t;
}

void SdlSoftwareCanvas::draw(const engine::RenderQueue& queue, size_t limit) {
    SDL_SetRenderDrawColor(_renderer, 32, 41, 83, 255);
    SDL_RenderClear(_renderer);
    size_t n = 0;
    for (const engine::QuadCommand& q : queue.getCommands()) {
        // A limit of 0 leaves just the cleared background.
        if (n++ == limit) break;
        SDL_Texture* t = _texture(q.texture.get());
        const engine::Color4B c = q.colors[0];
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        const float w = q.source.size.width, h = q.source.size.height;
        const SDL_Rect src{int(q.source.origin.x), int(q.source.origin.y), int(w), int(h)};
        const float a = q.transform.a, d = q.transform.d;
        // A negative scale extends the quad back from tx: a = -2, w = 10 and tx = 50 give left =
        // 30.
        const float left = q.transform.tx + std::min(0.0f, a * w),
                    top = q.transform.ty + std::max(0.0f, d * h);
        // SDL counts y downwards from the top edge: height 100 and top 30 give y = 70.
        const SDL_Rect dst{int(std::floor(left)), _height - int(std::floor(top)), int(std::abs(a * w)),
                           int(std::abs(d * h))};
        int flip = (a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (d < 0 ? SDL_FLIP_VERTICAL : 0);
        if (flip)
            SDL_RenderCopyEx(_renderer, t, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        else
            SDL_RenderCopy(_renderer, t, &src, &dst);
    }
    // SDL may batch render commands, so the flush makes the drawing happen before draw returns.
    SDL_RenderFlush(_renderer);
}

} // namespace bench

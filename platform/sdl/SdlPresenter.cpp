/*
 * Draws a render queue by one of two routes: a lone canvas is uploaded at its own size and scaled
 * by the renderer, anything else is rasterised into _frame and uploaded whole. Each route keeps
 * its own streaming texture, reused while the size stays the same. The caller presents the result,
 * and must destroy this object before the renderer.
 */
#include "platform/sdl/SdlPresenter.h"

#include "engine/core/Log.h"
#include "engine/render/RenderQueue.h"
#include "platform/CanvasPlacement.h"

namespace platform {

SdlPresenter::~SdlPresenter() {
    if (_canvasTexture) SDL_DestroyTexture(_canvasTexture);
    if (_frameTexture) SDL_DestroyTexture(_frameTexture);
}

// One flag serves every step, so only the first failure of this presenter is logged, whichever
// step it came from. It returns false so that callers can return its result directly.
bool SdlPresenter::_fail(const char* what) {
    if (!_failureLogged) engine::log("SDL: %s failed: %s", what, SDL_GetError());
    _failureLogged = true;
    return false;
}

SDL_Texture* SdlPresenter::_streamingTexture(SDL_Texture*& slot, int& slotWidth, int& slotHeight, int width,
                                             int height) {
    if (slot && slotWidth == width && slotHeight == height) return slot;
    // A size change destroys the old texture, so pointers from earlier calls must not be kept. If
    // creation fails, the slot is null with size 0x0 and the next call tries again.
    if (slot) SDL_DestroyTexture(slot);
    // RGBA32 is the byte order R, G, B, A in memory, which is how our surfaces hold pixels.
    slot = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    slotWidth = slot ? width : 0;
    slotHeight = slot ? height : 0;
    if (slot) SDL_SetTextureScaleMode(slot, SDL_ScaleModeNearest);
    return slot;
}

bool SdlPresenter::draw(const engine::RenderQueue& queue, engine::Color4B clearColor, int outputWidth,
                        int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) return false;
    std::optional<CanvasPlacement> canvas = soleCanvasOf(queue);
    // Set before any upload, so it names the route chosen even when drawing then fails.
    _lastWasCanvas = canvas.has_value();

    if (canvas) {
        SDL_Texture* texture =
            _streamingTexture(_canvasTexture, _canvasWidth, _canvasHeight, canvas->width, canvas->height);
        if (!texture) return _fail("creating the canvas texture");
        const engine::Surface& texels = canvas->texture->getTexels();
        if (SDL_UpdateTexture(texture, nullptr, texels.bytes(), texels.getWidth() * 4) != 0)
            return _fail("uploading the canvas");
        // Blending lets the clear colour show through transparent canvas pixels; the clear also
        // paints the area around the canvas.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, clearColor.r, clearColor.g, clearColor.b, 255);
        SDL_RenderClear(_renderer);
        // Frame coordinates are y up; SDL's are y down.
        SDL_Rect dest{canvas->left, outputHeight - (canvas->bottom + canvas->height * canvas->scale),
                      canvas->width * canvas->scale, canvas->height * canvas->scale};
        // For an output 720 high, a canvas 160 high at scale 4 with bottom 40 gets its top edge at
        // 720 - (40 + 640) = 40.
        if (SDL_RenderCopy(_renderer, texture, nullptr, &dest) != 0) return _fail("drawing the canvas");
        return true;
    }

    engine::Color4B opaque = clearColor;
    opaque.a = 255;
    _frame.resize(outputWidth, outputHeight, opaque);
    _rasterizer.draw(queue, _frame);
    SDL_Texture* texture =
        _streamingTexture(_frameTexture, _frameWidth, _frameHeight, outputWidth, outputHeight);
    if (!texture) return _fail("creating the frame texture");
    if (SDL_UpdateTexture(texture, nullptr, _frame.bytes(), outputWidth * 4) != 0)
        return _fail("uploading the frame");
    // The frame covers the whole output, so it replaces what was there: no clear and no blending
    // are needed.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (SDL_RenderCopy(_renderer, texture, nullptr, nullptr) != 0) return _fail("drawing the frame");
    return true;
}

} // namespace platform

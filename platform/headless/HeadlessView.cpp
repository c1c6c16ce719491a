/*
 * Keeps the last presented frame and draws it only when a screenshot is asked for. present
 * replaces the stored quads and clear colour, and screenshot hands them to renderFrame, which uses
 * the upscaler for a lone centred canvas and the rasterizer for everything else.
 */
#include "platform/headless/HeadlessView.h"

#include "engine/render/Rasterizer.h"
#include "engine/render/Upscaler.h"
#include "platform/CanvasPlacement.h"

#include <algorithm>
#include <cmath>

namespace platform {

HeadlessView::HeadlessView(const std::string& name, engine::Size frameSize)
    : engine::GLView(name, frameSize) {}

void HeadlessView::present(const engine::RenderQueue& queue, engine::Color4B clearColor) {
    _frame.clear();
    for (const engine::QuadCommand& quad : queue.getCommands())
        _frame.addQuad(quad);
    _clear = clearColor;
    ++_presented;
}

engine::Surface HeadlessView::screenshot() const {
    engine::Size size = getFrameSize();
    // A width of 640.9 gives 640. A negative one becomes 0, which renderFrame answers with a
    // surface it never resized.
    int width = static_cast<int>(std::max(0.0f, std::floor(size.width)));
    int height = static_cast<int>(std::max(0.0f, std::floor(size.height)));
    return renderFrame(_frame, _clear, width, height);
}

engine::Surface renderFrame(const engine::RenderQueue& queue, engine::Color4B clearColor, int width,
                            int height) {
    engine::Surface screen;
    if (width <= 0 || height <= 0) return screen;
    std::optional<CanvasPlacement> canvas = soleCanvasOf(queue);
    if (canvas) {
        // The upscaler centres the picture; use it when that is where the quad puts it.
        long pw = long(canvas->width) * canvas->scale, ph = long(canvas->height) * canvas->scale;
        // Rounds down for negative differences too, where plain division would round towards zero:
        // a screen of 100 and a picture of 103 give d = -3 and a result of -2, not -1.
        auto centred = [](long screenSide, long pictureSide) {
            long d = screenSide - pictureSide;
            return d >= 0 ? d / 2 : -((-d + 1) / 2);
        };
        if (canvas->left == centred(width, pw) && canvas->bottom == centred(height, ph)) {
            screen.resize(width, height);
            engine::Upscaler::upscale(canvas->texture->getTexels(), screen, canvas->scale, clearColor);
            return screen;
        }
    }
    // A canvas that is off centre also ends up here.
    screen.resize(width, height, clearColor);
    engine::Rasterizer rasterizer;
    rasterizer.draw(queue, screen);
    return screen;
}

} // namespace platform

/*
 * Recognises a canvas texture shown at a whole scale among a frame's draw commands, and maps
 * canvas pixels to frame points. A placement is given only when a quad passes each test in
 * canvasPlacementOf; findCanvasQuad is looser and ignores scale, tint and clip.
 */
#include "platform/CanvasPlacement.h"

#include "engine/render/RenderQueue.h"

#include <cmath>

namespace platform {

namespace {

constexpr float EPSILON = 1e-4f;

bool isWhole(float v, int& out) {
    float r = std::round(v);
    // Up to 2^24 a float holds each whole number exactly, and the result fits an int.
    if (std::fabs(v - r) > EPSILON || std::fabs(r) > float(1 << 24)) return false;
    out = static_cast<int>(r);
    return true;
}

bool showsWholeTexture(const engine::QuadCommand& quad) {
    const engine::Texture2D* t = quad.texture.get();
    return t && !quad.rotated && quad.source.origin.x == 0 && quad.source.origin.y == 0 &&
           quad.source.size.width == static_cast<float>(t->getPixelsWide()) &&
           quad.source.size.height == static_cast<float>(t->getPixelsHigh());
}

} // namespace

std::optional<CanvasPlacement> canvasPlacementOf(const engine::QuadCommand& quad) {
    if (!showsWholeTexture(quad)) return std::nullopt;
    for (const engine::Color4B& c : quad.colors)
        if (c != engine::Color4B(255, 255, 255, 255)) return std::nullopt;
    if (!(quad.clip == engine::IntRect::unbounded())) return std::nullopt;
    const engine::AffineTransform& m = quad.transform;
    CanvasPlacement p;
    // Nonzero b or c would mean rotation or skew.
    if (std::fabs(m.b) > EPSILON || std::fabs(m.c) > EPSILON) return std::nullopt;
    // Both axes must share one positive whole scale: 3 passes, while 2.5 and a mirrored -3 do not.
    if (!isWhole(m.a, p.scale) || p.scale < 1 || std::fabs(m.d - m.a) > EPSILON) return std::nullopt;
    if (!isWhole(m.tx, p.left) || !isWhole(m.ty, p.bottom)) return std::nullopt;
    // A borrowed pointer: the placement does not keep the texture alive.
    p.texture = quad.texture.get();
    p.width = p.texture->getPixelsWide();
    p.height = p.texture->getPixelsHigh();
    return p;
}

std::optional<CanvasPlacement> soleCanvasOf(const engine::RenderQueue& frame) {
    if (frame.size() != 1) return std::nullopt;
    return canvasPlacementOf(frame.getCommands().front());
}

const engine::QuadCommand* findCanvasQuad(const engine::RenderQueue& frame, const engine::Texture2D* canvas) {
    const auto& quads = frame.getCommands();
    if (canvas) {
        // Searched from the back, so the quad drawn last wins.
        for (auto it = quads.rbegin(); it != quads.rend(); ++it)
            if (it->texture.get() == canvas) return &*it;
        return nullptr;
    }
    if (quads.size() == 1 && showsWholeTexture(quads.front())) return &quads.front();
    return nullptr;
}

engine::Vec2 canvasPixelToFrame(const engine::QuadCommand& canvasQuad, float x, float y) {
    // The quad's local space is the canvas in texels, y up: pixel (x, y) spans [x, x + 1).
    return canvasQuad.transform.apply({x + 0.5f, y + 0.5f});
}

} // namespace platform

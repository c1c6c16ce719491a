/*
 * Clips the requested part of a picture to the area that holds texels, shrinks the destination in
 * proportion, and queues one textured quad for the result.
 */
#include "engine/render/FrameSlice.h"

#include "engine/render/Pixel.h"
#include "engine/render/SpriteFrame.h"

#include <algorithm>

namespace engine {

bool addFrameSlice(RenderQueue& queue, const SpriteFrame& frame, const Rect& part, const Rect& dest,
                   const AffineTransform& nodeTransform, Color4B color) {
    if (!frame.getTexture() || part.size.width <= 0 || part.size.height <= 0 || dest.size.width <= 0 ||
        dest.size.height <= 0)
        return false;
    const Rect trimmed = frame.getTrimmedRectInOriginal();
    const float x0 = std::max(part.getMinX(), trimmed.getMinX()),
                x1 = std::min(part.getMaxX(), trimmed.getMaxX());
    const float y0 = std::max(part.getMinY(), trimmed.getMinY()),
                y1 = std::min(part.getMaxY(), trimmed.getMaxY());
    // Edges that merely touch give no area and stop here; the negated form also rejects NaN
    // comparisons.
    if (!(x1 > x0 && y1 > y0)) return false;

    const float sx = dest.size.width / part.size.width, sy = dest.size.height / part.size.height;
    // Clipping moves the start by the scaled amount cut off: 3 units lost at scale 2 shift the
    // quad by 6.
    const float dx = dest.origin.x + (x0 - part.origin.x) * sx,
                dy = dest.origin.y + (y0 - part.origin.y) * sy;

    // The visible piece in picture texels: u from the trimmed picture's left, v from its top.
    const float u0 = x0 - trimmed.getMinX(), v0 = trimmed.getMaxY() - y1;
    const float w = x1 - x0, h = y1 - y0;
    const Rect& r = frame.getRect();
    QuadCommand quad;
    quad.texture = frame.getTexture();
    quad.rotated = frame.isRotated();
    // Stored turned: picture rows become texture columns counted from the block's right.
    quad.source = quad.rotated ? Rect(r.origin.x + (r.size.height - (v0 + h)), r.origin.y + u0, w, h)
                               : Rect(r.origin.x + u0, r.origin.y + v0, w, h);
    // Scaling and placing in node space must come before the node's own transform.
    quad.transform = AffineTransform{sx, 0, 0, sy, dx, dy}.then(nodeTransform);
    quad.setColor(color);
    queue.addQuad(std::move(quad));
    return true;
}

Color4B quadColor(Color3B c, uint8_t opacity, bool opacityModifiesRGB) {
    // Colour is premultiplied here: red 200 at opacity 128 becomes 100.
    if (opacityModifiesRGB)
        return {uint8_t(mul255(c.r, opacity)), uint8_t(mul255(c.g, opacity)), uint8_t(mul255(c.b, opacity)),
                opacity};
    return {c, opacity};
}

} // namespace engine

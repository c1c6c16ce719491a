#pragma once

#include "engine/render/RenderQueue.h"
#include "engine/render/Surface.h"

#include <vector>

namespace engine {

// Draws render queues into RGBA surfaces on the CPU.
//
// The pixel rule: pixel (i, j) is covered when its centre (i + 0.5, j + 0.5) lies in the transformed
// quad, left and bottom edges inclusive, right and top exclusive; it shows the nearest texel at that
// centre mapped back into the quad. Both decisions use the centre nudged by SAMPLE_NUDGE towards
// +x and +y, which resolves centres lying exactly on an edge or on a texel boundary the same way for
// plain, mirrored and scaled quads. So texel column u of an unscaled quad whose left edge is at
// X + 0.5 lands on pixel X + u, and the same holds mirrored (texel w - 1 - u).
//
// Colour: texel x quad colour / 255 per channel (alpha likewise), blended over the target with
// straight alpha (exact "over" also when the target is not opaque).
class Rasterizer {
  public:
    static constexpr double SAMPLE_NUDGE = 1.0 / 1024;

    void draw(const RenderQueue& queue, Surface& target);
    // Whether drawing the queue leaves nothing of the target's pixels showing: one of its quads is
    // opaque over the whole target. A clear before it can then be left out.
    bool hidesTarget(const RenderQueue& queue, const Surface& target) const;
    void drawQuad(const QuadCommand& quad, Surface& target);

    // Axis-aligned quads of one colour take faster paths: whole-pixel unscaled (or mirrored) quads an
    // integer one, other scales a separable one. Turned off, every quad takes the general path. SIMD
    // blending may be turned off too. Every combination gives the same pixels.
    void setFastPathEnabled(bool enabled) { _fastPath = enabled; }
    void setSimdEnabled(bool enabled) { _simd = enabled; }

    // Straight-alpha "over" of one pixel; exposed for the tests and the presenters.
    static uint32_t blend(uint32_t dst, uint32_t src);

  private:
    bool _drawWholePixels(const QuadCommand& quad, Surface& target, const IntRect& clip);
    bool _coversOpaquely(const QuadCommand& quad, const Surface& target) const;
    // Larger sources are not searched for transparent texels.
    static constexpr long MAX_COVER_TEXELS = 4096;

    bool _fastPath = true;
    bool _simd = true;
    std::vector<int> _columns;
    std::vector<int> _distinctColumns;
    // Rows reading at most this many texel columns are checked for being one colour.
    static constexpr size_t MAX_PLAIN_COLUMNS = 8;
};

} // namespace engine

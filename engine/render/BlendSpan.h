#pragma once

#include "engine/core/Color.h"

#include <cstdint>

namespace engine {

// Blends a run of tinted texels over a run of target pixels: out = texel x colour / 255 "over" the
// target, straight alpha. Results are exact integers and the same whichever variant runs.
struct BlendSpan {
    // Texels tex[0], tex[step], tex[2 * step], ... (step may be negative).
    static void strided(uint32_t* dst, const uint32_t* tex, int step, int count, Color4B color, bool simd);
    // A block of rows: row r blends `width` texels from tex + r * texStride (stepping by `step`) onto
    // dst + r * dstStride.
    static void block(uint32_t* dst, long dstStride, const uint32_t* tex, long texStride, int step, int width,
                      int rows, Color4B color, bool simd);
    // Texels texRow[columns[k]].
    static void indexed(uint32_t* dst, const uint32_t* texRow, const int* columns, int count, Color4B color,
                        bool simd);
    // One texel over a whole run: the same pixels as `strided` over equal texels, with the tint and
    // its alpha worked out once (a stretched one-texel quad, such as a popup's shade).
    static void constant(uint32_t* dst, uint32_t texel, int count, Color4B color, bool simd);
    // One pixel; the reference the others follow.
    static uint32_t tint(uint32_t texel, Color4B color);
    static uint32_t over(uint32_t dst, uint32_t src);
};

} // namespace engine

#pragma once

#include "engine/core/Color.h"

#include <bit>
#include <cstdint>

namespace engine {

// Pixels are 32-bit words whose bytes in memory are R, G, B, A: the same bytes a PNG row or an
// SDL ABGR8888 surface holds, so buffers go to disk or to the screen without conversion.
static_assert(std::endian::native == std::endian::little, "pixel words assume a little-endian host");

constexpr uint32_t packPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
constexpr uint32_t packPixel(Color4B c) {
    return packPixel(c.r, c.g, c.b, c.a);
}
constexpr Color4B unpackPixel(uint32_t p) {
    return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}
constexpr uint8_t pixelAlpha(uint32_t p) {
    return uint8_t(p >> 24);
}

// round(a * b / 255) for a, b in 0..255, exact.
constexpr uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace engine

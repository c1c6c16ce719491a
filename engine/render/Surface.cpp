#include "engine/render/Surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace engine {

void Surface::resize(int width, int height, Color4B fillColor) {
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    _pixels.assign(size_t(_width) * size_t(_height), packPixel(fillColor));
}

void Surface::fill(Color4B color) {
    const uint32_t pixel = packPixel(color);
    uint32_t* p = _pixels.data();
    const size_t n = _pixels.size();
    size_t i = 0;
#if defined(__SSE2__)
    // Four pixels a store: a canvas is cleared every frame.
    const __m128i four = _mm_set1_epi32(int(pixel));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
#else
    // Two pixels a store where there are no vectors (WebAssembly has 64-bit words).
    const uint64_t two = uint64_t(pixel) << 32 | pixel;
    for (; i + 2 <= n; i += 2)
        std::memcpy(p + i, &two, sizeof two);
#endif
    for (; i < n; ++i)
        p[i] = pixel;
}

Color4B Surface::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    return unpackPixel(row(_height - 1 - y)[x]);
}

void Surface::setPixel(int x, int y, Color4B color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    row(_height - 1 - y)[x] = packPixel(color);
}

} // namespace engine

#include "engine/render/Upscaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Rows [from, to) of the screen in one colour: one row by hand, the others copied from it (the C
// library's copy is much faster than a word loop).
void fillRows(Surface& screen, long from, long to, uint32_t value) {
    if (from >= to) return;
    const size_t bytes = size_t(screen.getWidth()) * 4;
    std::fill_n(screen.row(int(from)), size_t(screen.getWidth()), value);
    for (long r = from + 1; r < to; ++r)
        std::memcpy(screen.row(int(r)), screen.row(int(from)), bytes);
}

// Fills `run` words with one value, four at a time where possible.
inline void fillRun(uint32_t* out, long run, uint32_t value) {
    long k = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(int(value));
    for (; k + 4 <= run; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), v);
#endif
    for (; k < run; ++k)
        out[k] = value;
}

} // namespace

int Upscaler::fitScale(int canvasWidth, int canvasHeight, int screenWidth, int screenHeight) {
    if (canvasWidth <= 0 || canvasHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return 0;
    return std::min(screenWidth / canvasWidth, screenHeight / canvasHeight);
}

void Upscaler::upscale(const Surface& canvas, Surface& screen, int scale, Color4B clearColor) {
    const int W = screen.getWidth(), H = screen.getHeight();
    const int w = canvas.getWidth(), h = canvas.getHeight();
    const uint32_t clear = packPixel(clearColor);
    if (W == 0 || H == 0) return;
    if (scale < 1 || w == 0 || h == 0) {
        fillRows(screen, 0, H, clear);
        return;
    }
    // Picture rectangle on the screen, in memory rows (top first) and columns; floor divisions.
    const long pw = long(w) * scale, ph = long(h) * scale;
    const long left = (W - pw) / 2 - ((W - pw) % 2 < 0 ? 1 : 0);
    const long bottom = (H - ph) / 2 - ((H - ph) % 2 < 0 ? 1 : 0);
    const long top = long(H) - bottom - ph;
    const long x0 = std::max(0L, left), x1 = std::min(long(W), left + pw);
    const long y0 = std::max(0L, top), y1 = std::min(long(H), top + ph);
    if (x0 >= x1 || y0 >= y1) {
        fillRows(screen, 0, H, clear);
        return;
    }

    fillRows(screen, 0, y0, clear);
    // One screen row per canvas row is built in a small buffer that stays in the cache, then written
    // out as many times as the scale asks.
    thread_local std::vector<uint32_t> line;
    line.resize(size_t(W));
    long y = y0;
    while (y < y1) {
        const long canvasRow = (y - top) / scale;
        const long repeat = std::min(y1, top + (canvasRow + 1) * scale) - y;
        std::fill_n(line.data(), size_t(x0), clear);
        const uint32_t* in = canvas.row(int(canvasRow));
        // Canvas column c covers screen columns [left + c * scale, left + (c + 1) * scale).
        long c = (x0 - left) / scale;
        for (long x = x0; x < x1; ++c) {
            const long end = std::min(x1, left + (c + 1) * scale);
            fillRun(line.data() + x, end - x, in[c]);
            x = end;
        }
        std::fill_n(line.data() + x1, size_t(W - x1), clear);
        for (long r = 0; r < repeat; ++r)
            std::memcpy(screen.row(int(y + r)), line.data(), size_t(W) * 4);
        y += repeat;
    }
    fillRows(screen, y1, H, clear);
}

} // namespace engine

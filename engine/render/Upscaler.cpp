#include "engine/render/Upscaler.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

void fillWords(uint32_t* p, size_t n, uint32_t value) {
    std::fill_n(p, n, value);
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
        fillWords(screen.data(), size_t(W) * size_t(H), clear);
        return;
    }
    // Picture rectangle on the screen, in memory rows (top first) and columns.
    const long pw = long(w) * scale, ph = long(h) * scale;
    const long left = (W - pw) / 2 - ((W - pw) % 2 < 0 ? 1 : 0);
    const long bottom = (H - ph) / 2 - ((H - ph) % 2 < 0 ? 1 : 0);
    const long top = long(H) - bottom - ph;
    const long x0 = std::max(0L, left), x1 = std::min(long(W), left + pw);
    const long y0 = std::max(0L, top), y1 = std::min(long(H), top + ph);

    if (x0 >= x1 || y0 >= y1) {
        fillWords(screen.data(), size_t(W) * size_t(H), clear);
        return;
    }
    fillWords(screen.data(), size_t(y0) * size_t(W), clear);
    long y = y0;
    while (y < y1) {
        const long canvasRow = (y - top) / scale;
        const long repeat = std::min(y1, top + (canvasRow + 1) * scale) - y;
        uint32_t* out = screen.row(int(y));
        fillWords(out, size_t(x0), clear);
        const uint32_t* in = canvas.row(int(canvasRow));
        long x = x0;
        while (x < x1) {
            const long c = (x - left) / scale;
            const long run = std::min(x1, left + (c + 1) * scale) - x;
            fillWords(out + x, size_t(run), in[c]);
            x += run;
        }
        fillWords(out + x1, size_t(W - x1), clear);
        for (long r = 1; r < repeat; ++r)
            std::memcpy(screen.row(int(y + r)), out, size_t(W) * 4);
        y += repeat;
    }
    fillWords(screen.row(int(y1)), size_t(H - y1) * size_t(W), clear);
}

} // namespace engine

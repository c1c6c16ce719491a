#pragma once

#include "engine/core/Color.h"
#include "engine/render/Pixel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Integer rectangle in pixels, half-open: x0 <= x < x1, y0 <= y < y1.
struct IntRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr int width() const { return x1 - x0; }
    constexpr int height() const { return y1 - y0; }
    constexpr IntRect intersect(const IntRect& o) const {
        return {x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1, y1 < o.y1 ? y1 : o.y1};
    }
    constexpr bool operator==(const IntRect&) const = default;
    // Covers every pixel any surface can have.
    static constexpr IntRect unbounded() { return {-(1 << 30), -(1 << 30), 1 << 30, 1 << 30}; }
};

// An RGBA8 pixel buffer (straight alpha). Memory holds the top row first, like an image file, while
// pixel coordinates are canvas coordinates: (0, 0) is the bottom-left pixel, y grows upwards.
class Surface {
  public:
    Surface() = default;
    Surface(int width, int height, Color4B fill = {0, 0, 0, 0}) { resize(width, height, fill); }

    // Negative sizes count as 0. Every pixel takes the fill colour.
    void resize(int width, int height, Color4B fill = {0, 0, 0, 0});
    void fill(Color4B color);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    IntRect bounds() const { return {0, 0, _width, _height}; }

    // Canvas coordinates (y up). Outside the surface: transparent black on read, ignored on write.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, Color4B color);

    // Rows in memory order (row 0 is the top row).
    uint32_t* row(int memoryRow) { return _pixels.data() + size_t(memoryRow) * size_t(_width); }
    const uint32_t* row(int memoryRow) const { return _pixels.data() + size_t(memoryRow) * size_t(_width); }
    uint32_t* data() { return _pixels.data(); }
    const uint32_t* data() const { return _pixels.data(); }
    // The RGBA bytes, top row first, width * 4 bytes per row.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(_pixels.data()); }
    size_t byteSize() const { return _pixels.size() * 4; }

    bool operator==(const Surface&) const = default;

  private:
    int _width = 0, _height = 0;
    std::vector<uint32_t> _pixels;
};

} // namespace engine

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assets {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// Straight-alpha RGBA8 picture, y downward from the top row.
class Image {
  public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }

    Rgba& At(int x, int y) { return _pixels[static_cast<size_t>(y) * _width + x]; }
    const Rgba& At(int x, int y) const { return _pixels[static_cast<size_t>(y) * _width + x]; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }
    const std::vector<Rgba>& Pixels() const { return _pixels; }
    Rgba* Data() { return _pixels.data(); }

    // Source-over compositing; pixels outside this image are dropped.
    void Blend(int x, int y, Rgba colour);
    void Draw(const Image& src, int x, int y);
    // Multiplies the source by a tint before compositing, as the game tints white sprites.
    void DrawTinted(const Image& src, int x, int y, Rgba tint);
    // Plain copy of every source pixel, alpha included (sheet packing).
    void Copy(const Image& src, int x, int y);
    void FillRect(int x, int y, int w, int h, Rgba colour);

    Image Scaled(int factor) const;
    Image FlippedX() const;
    Image Crop(int x, int y, int w, int h) const;

  private:
    int _width = 0;
    int _height = 0;
    std::vector<Rgba> _pixels;
};

} // namespace assets

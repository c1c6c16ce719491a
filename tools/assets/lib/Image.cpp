/*
 * Composites, copies and transforms pictures pixel by pixel. Draw, DrawTinted and FillRect go
 * through Blend, which clips and composites, while Copy and Crop overwrite and do their own bounds
 * check. Scaled, FlippedX and Crop build a new image and leave this one as it was.
 */
#include "tools/assets/lib/Image.h"

namespace assets {

Image::Image(int width, int height, Rgba fill)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height, fill) {}

void Image::Blend(int x, int y, Rgba c) {
    if (!Contains(x, y) || c.a == 0) return;
    Rgba& d = At(x, y);
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    const float sa = c.a / 255.0f;
    const float da = d.a / 255.0f;
    // oa cannot be zero here, because a source of alpha 0 has already returned. White at alpha 128
    // over opaque black gives sa = 0.502 and oa = 1, so each channel mixes to 128.
    const float oa = sa + da * (1 - sa);
    auto mix = [&](uint8_t s, uint8_t dst) {
        return static_cast<uint8_t>((s * sa + dst * da * (1 - sa)) / oa + 0.5f);
    };
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(oa * 255 + 0.5f)};
}

void Image::Draw(const Image& src, int x, int y) {
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i)
            Blend(x + i, y + j, src.At(i, j));
}

void Image::DrawTinted(const Image& src, int x, int y, Rgba t) {
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i) {
            Rgba s = src.At(i, j);
            // The product is computed as int and the division truncates: 200 tinted by 128 is
            // 25600 / 255 = 100.
            s.r = static_cast<uint8_t>(s.r * t.r / 255);
            s.g = static_cast<uint8_t>(s.g * t.g / 255);
            s.b = static_cast<uint8_t>(s.b * t.b / 255);
            s.a = static_cast<uint8_t>(s.a * t.a / 255);
            Blend(x + i, y + j, s);
        }
}

void Image::Copy(const Image& src, int x, int y) {
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i)
            if (Contains(x + i, y + j)) At(x + i, y + j) = src.At(i, j);
}

void Image::FillRect(int x, int y, int w, int h, Rgba colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Blend(i, j, colour);
}

// Repeats pixels without smoothing: at factor 3, output columns 3 to 5 read source column 1.
Image Image::Scaled(int factor) const {
    Image out(_width * factor, _height * factor);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
            out.At(x, y) = At(x / factor, y / factor);
    return out;
}

Image Image::FlippedX() const {
    Image out(_width, _height);
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x)
            out.At(_width - 1 - x, y) = At(x, y);
    return out;
}

Image Image::Crop(int x, int y, int w, int h) const {
    Image out(w, h);
    // Where the rectangle reaches outside this image, out keeps its default fill of transparent
    // black.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (Contains(x + i, y + j)) out.At(i, j) = At(x + i, y + j);
    return out;
}

} // namespace assets

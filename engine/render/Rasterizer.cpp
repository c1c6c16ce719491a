#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double COORD_LIMIT = double(1 << 30);

int clampToInt(double v) {
    return int(std::clamp(v, -COORD_LIMIT, COORD_LIMIT));
}

// Maps a texel coordinate outside the texture back into it.
int wrapTexel(int v, int size, Texture2D::Wrap wrap) {
    if (v >= 0 && v < size) return v;
    if (wrap == Texture2D::Wrap::REPEAT) {
        int m = v % size;
        return m < 0 ? m + size : m;
    }
    return v < 0 ? 0 : size - 1;
}

// Texel index along one axis: floor(origin + offset), kept inside the source span [lo, hi] (float
// error must never reach a neighbouring frame of the sheet), then wrapped into the texture.
struct Axis {
    double origin;
    int lo, hi, size;
    Texture2D::Wrap wrap;

    Axis(double from, double length, int textureSize, Texture2D::Wrap w)
        : origin(from), lo(clampToInt(std::floor(from))),
          hi(std::max(lo, clampToInt(std::ceil(from + length)) - 1)), size(textureSize), wrap(w) {}

    int texel(double offset) const {
        int v = clampToInt(std::floor(origin + offset));
        return wrapTexel(std::clamp(v, lo, hi), size, wrap);
    }
};

// The inverse of the quad's transform, applied to nudged pixel centres.
struct InverseMap {
    double ia, ib, ic, id, tx, ty;

    // local x = ia * (px - tx) + ic * (py - ty), local y = ib * (px - tx) + id * (py - ty)
    double localX(double dx, double dy) const { return ia * dx + ic * dy; }
    double localY(double dx, double dy) const { return ib * dx + id * dy; }
};

double centre(int i) {
    return double(i) + (0.5 + Rasterizer::SAMPLE_NUDGE);
}

uint32_t tintTexel(uint32_t t, Color4B c) {
    return packPixel(uint8_t(mul255(t & 0xFF, c.r)), uint8_t(mul255((t >> 8) & 0xFF, c.g)),
                     uint8_t(mul255((t >> 16) & 0xFF, c.b)), uint8_t(mul255(t >> 24, c.a)));
}

Color4B lerpColor(Color4B p, Color4B q, double f) {
    auto mix = [f](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (double(y) - x) * f)); };
    return {mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}

bool uniformColor(const QuadCommand& q) {
    return q.colors[0] == q.colors[1] && q.colors[0] == q.colors[2] && q.colors[0] == q.colors[3];
}

enum class Tint { NONE, ALPHA, FULL };

Tint tintKind(Color4B c) {
    if (c.r == 255 && c.g == 255 && c.b == 255) return c.a == 255 ? Tint::NONE : Tint::ALPHA;
    return Tint::FULL;
}

template <Tint KIND>
void blendRow(uint32_t* dst, const uint32_t* texRow, const int* columns, int count, Color4B c) {
    for (int k = 0; k < count; ++k) {
        uint32_t t = texRow[columns[k]];
        if constexpr (KIND == Tint::ALPHA) t = (t & 0x00FFFFFF) | mul255(t >> 24, c.a) << 24;
        if constexpr (KIND == Tint::FULL) t = tintTexel(t, c);
        dst[k] = Rasterizer::blend(dst[k], t);
    }
}

} // namespace

uint32_t Rasterizer::blend(uint32_t dst, uint32_t src) {
    uint32_t sa = src >> 24;
    if (sa == 0) return dst;
    if (sa == 255) return src;
    uint32_t da = dst >> 24;
    uint32_t inv = 255 - sa;
    if (da == 255) {
        // Two channels at once in 16-bit lanes; each lane stays below 65536.
        uint32_t rb = (src & 0xFF00FF) * sa + (dst & 0xFF00FF) * inv + 0x800080;
        rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
        uint32_t g = ((src >> 8) & 0xFF) * sa + ((dst >> 8) & 0xFF) * inv + 128;
        g = ((g + (g >> 8)) >> 8) & 0xFF;
        return rb | g << 8 | 0xFF000000u;
    }
    uint32_t outA = sa + mul255(da, inv);
    uint32_t den = outA * 255;
    uint32_t out = outA << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        uint32_t num = s * sa * 255 + d * da * inv;
        out |= ((num + den / 2) / den) << shift;
    }
    return out;
}

void Rasterizer::draw(const RenderQueue& queue, Surface& target) {
    for (const QuadCommand& quad : queue.getCommands())
        drawQuad(quad, target);
}

void Rasterizer::drawQuad(const QuadCommand& quad, Surface& target) {
    if (!quad.texture) return;
    const Texture2D& texture = *quad.texture;
    const double w = quad.source.size.width, h = quad.source.size.height;
    if (!(w > 0 && h > 0) || texture.getPixelsWide() == 0 || texture.getPixelsHigh() == 0) return;
    if (quad.colors[0].a == 0 && quad.colors[1].a == 0 && quad.colors[2].a == 0 && quad.colors[3].a == 0)
        return;

    const AffineTransform& t = quad.transform;
    const double a = t.a, b = t.b, c = t.c, d = t.d;
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) return;
    const InverseMap inv{d / det, -b / det, -c / det, a / det, double(t.tx), double(t.ty)};

    // Candidate pixels: the quad's bounding box, one pixel wider on each side, within the clip.
    double xs[4] = {0, a * w, c * h, a * w + c * h}, ys[4] = {0, b * w, d * h, b * w + d * h};
    double minX = *std::min_element(xs, xs + 4) + inv.tx, maxX = *std::max_element(xs, xs + 4) + inv.tx;
    double minY = *std::min_element(ys, ys + 4) + inv.ty, maxY = *std::max_element(ys, ys + 4) + inv.ty;
    IntRect box{clampToInt(std::floor(minX)) - 1, clampToInt(std::floor(minY)) - 1,
                clampToInt(std::ceil(maxX)) + 1, clampToInt(std::ceil(maxY)) + 1};
    box = box.intersect(quad.clip).intersect(target.bounds());
    if (box.empty()) return;

    const Texture2D::TexParams& params = texture.getTexParameters();
    const int texW = texture.getPixelsWide(), texH = texture.getPixelsHigh();
    const Rect& src = quad.source;
    const int targetH = target.getHeight();

    if (_fastPath && b == 0 && c == 0 && !quad.rotated && uniformColor(quad)) {
        const Axis ax(src.origin.x, w, texW, params.wrapS);
        const Axis ay(src.origin.y, h, texH, params.wrapT);
        int first = -1;
        _columns.clear();
        for (int i = box.x0; i < box.x1; ++i) {
            double lx = inv.localX(centre(i) - inv.tx, 0.0);
            if (lx >= 0 && lx < w) {
                if (first < 0) first = i;
                _columns.push_back(ax.texel(lx));
            } else if (first >= 0) {
                break;
            }
        }
        if (first < 0) return;
        const int count = int(_columns.size());
        const Color4B color = quad.colors[0];
        const Tint kind = tintKind(color);
        for (int j = box.y0; j < box.y1; ++j) {
            double ly = inv.localY(0.0, centre(j) - inv.ty);
            if (!(ly >= 0 && ly < h)) continue;
            const uint32_t* texRow = texture.getTexels().row(ay.texel(h - ly));
            uint32_t* dst = target.row(targetH - 1 - j) + first;
            switch (kind) {
            case Tint::NONE:
                blendRow<Tint::NONE>(dst, texRow, _columns.data(), count, color);
                break;
            case Tint::ALPHA:
                blendRow<Tint::ALPHA>(dst, texRow, _columns.data(), count, color);
                break;
            case Tint::FULL:
                blendRow<Tint::FULL>(dst, texRow, _columns.data(), count, color);
                break;
            }
        }
        return;
    }

    // General path: any affine transform, rotated storage, per-corner colours.
    const bool uniform = uniformColor(quad);
    const Axis ax =
        quad.rotated ? Axis(src.origin.x, h, texW, params.wrapS) : Axis(src.origin.x, w, texW, params.wrapS);
    const Axis ay =
        quad.rotated ? Axis(src.origin.y, w, texH, params.wrapT) : Axis(src.origin.y, h, texH, params.wrapT);
    for (int j = box.y0; j < box.y1; ++j) {
        const double dy = centre(j) - inv.ty;
        uint32_t* dstRow = target.row(targetH - 1 - j);
        for (int i = box.x0; i < box.x1; ++i) {
            const double dx = centre(i) - inv.tx;
            const double lx = inv.localX(dx, dy), ly = inv.localY(dx, dy);
            if (!(lx >= 0 && lx < w && ly >= 0 && ly < h)) continue;
            uint32_t texel = quad.rotated ? texture.texel(ax.texel(ly), ay.texel(lx))
                                          : texture.texel(ax.texel(lx), ay.texel(h - ly));
            Color4B color = quad.colors[0];
            if (!uniform) {
                double fx = lx / w, fy = ly / h;
                color = lerpColor(
                    lerpColor(quad.colors[QuadCommand::BOTTOM_LEFT], quad.colors[QuadCommand::BOTTOM_RIGHT],
                              fx),
                    lerpColor(quad.colors[QuadCommand::TOP_LEFT], quad.colors[QuadCommand::TOP_RIGHT], fx),
                    fy);
            }
            dstRow[i] = blend(dstRow[i], tintTexel(texel, color));
        }
    }
}

} // namespace engine

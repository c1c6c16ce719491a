#include "engine/render/Rasterizer.h"

#include "engine/render/BlendSpan.h"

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

// The inverse of the quad's transform, applied to nudged pixel centres:
// local x = ia * (px - tx) + ic * (py - ty), local y = ib * (px - tx) + id * (py - ty).
struct InverseMap {
    double ia, ib, ic, id, tx, ty;

    double localX(double dx, double dy) const { return ia * dx + ic * dy; }
    double localY(double dx, double dy) const { return ib * dx + id * dy; }
};

// Both the fast and the general paths use this, so they agree to the last bit.
InverseMap inverseOf(double a, double b, double c, double d, double tx, double ty) {
    if (b == 0 && c == 0) return {1 / a, 0, 0, 1 / d, tx, ty};
    const double det = a * d - b * c;
    return {d / det, -b / det, -c / det, a / det, tx, ty};
}

double centre(int i) {
    return double(i) + (0.5 + Rasterizer::SAMPLE_NUDGE);
}

Color4B lerpColor(Color4B p, Color4B q, double f) {
    auto mix = [f](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (double(y) - x) * f)); };
    return {mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}

bool uniformColor(const QuadCommand& q) {
    return q.colors[0] == q.colors[1] && q.colors[0] == q.colors[2] && q.colors[0] == q.colors[3];
}

// Whole number of modest size, as an int (no libm call: this runs for every quad).
bool wholeInt(float v, int& out) {
    if (!(v > -float(1 << 22) && v < float(1 << 22))) return false;
    out = int(v);
    return float(out) == v;
}

} // namespace

uint32_t Rasterizer::blend(uint32_t dst, uint32_t src) {
    return BlendSpan::over(dst, src);
}

void Rasterizer::draw(const RenderQueue& queue, Surface& target) {
    const std::vector<QuadCommand>& quads = queue.getCommands();
    // What lies under an opaque quad covering the whole target cannot show: start there.
    size_t first = 0;
    if (_fastPath)
        for (size_t i = quads.size(); i-- > 0;)
            if (_coversOpaquely(quads[i], target)) {
                first = i;
                break;
            }
    for (size_t i = first; i < quads.size(); ++i)
        drawQuad(quads[i], target);
}

bool Rasterizer::hidesTarget(const RenderQueue& queue, const Surface& target) const {
    if (!_fastPath) return false;
    for (const QuadCommand& quad : queue.getCommands())
        if (_coversOpaquely(quad, target)) return true;
    return false;
}

// Every pixel of the target under the quad, each showing an opaque texel at full colour alpha: the
// pixels it leaves are its own, whatever was drawn before.
bool Rasterizer::_coversOpaquely(const QuadCommand& quad, const Surface& target) const {
    const AffineTransform& t = quad.transform;
    // Most quads are far smaller than the target: that test goes first, as it runs for each quad.
    if (std::abs(t.a * quad.source.size.width) < float(target.getWidth()) ||
        std::abs(t.d * quad.source.size.height) < float(target.getHeight()))
        return false;
    if (!quad.texture || quad.rotated || t.b != 0 || t.c != 0 || !uniformColor(quad) ||
        quad.colors[0].a != 255)
        return false;
    const IntRect bounds = target.bounds();
    if (bounds.empty() || quad.clip.intersect(bounds) != bounds) return false;
    const Texture2D& texture = *quad.texture;
    const double w = quad.source.size.width, h = quad.source.size.height;
    if (!(w > 0 && h > 0) || t.a == 0 || t.d == 0 || !std::isfinite(t.tx) || !std::isfinite(t.ty))
        return false;
    // Coverage is monotonic along each axis: the first and last pixel centres decide.
    const InverseMap inv = inverseOf(t.a, 0, 0, t.d, t.tx, t.ty);
    for (int i : {bounds.x0, bounds.x1 - 1}) {
        const double lx = inv.localX(centre(i) - inv.tx, 0.0);
        if (!(lx >= 0 && lx < w)) return false;
    }
    for (int j : {bounds.y0, bounds.y1 - 1}) {
        const double ly = inv.localY(0.0, centre(j) - inv.ty);
        if (!(ly >= 0 && ly < h)) return false;
    }
    // The texels it can sample: its source span, which must lie in the texture (no wrapping).
    const Axis ax(quad.source.origin.x, w, texture.getPixelsWide(), texture.getTexParameters().wrapS);
    const Axis ay(quad.source.origin.y, h, texture.getPixelsHigh(), texture.getTexParameters().wrapT);
    if (ax.lo < 0 || ay.lo < 0 || ax.hi >= texture.getPixelsWide() || ay.hi >= texture.getPixelsHigh())
        return false;
    if (long(ax.hi - ax.lo + 1) * long(ay.hi - ay.lo + 1) > MAX_COVER_TEXELS) return false;
    for (int y = ay.lo; y <= ay.hi; ++y)
        for (int x = ax.lo; x <= ax.hi; ++x)
            if ((texture.texel(x, y) >> 24) != 255) return false;
    return true;
}

// A quad of whole texels placed on whole pixels, unscaled or mirrored: with the edge at X + 0.5, the
// nudged centre of pixel X + k is k + nudge into the quad, so texel k (or w - 1 - k) shows there.
bool Rasterizer::_drawWholePixels(const QuadCommand& quad, Surface& target, const IntRect& clip) {
    const AffineTransform& t = quad.transform;
    const Rect& src = quad.source;
    int X, Y, sx, sy, w, h;
    if ((t.a != 1 && t.a != -1) || (t.d != 1 && t.d != -1) || !wholeInt(t.tx - 0.5f, X) ||
        !wholeInt(t.ty - 0.5f, Y) || !wholeInt(src.origin.x, sx) || !wholeInt(src.origin.y, sy) ||
        !wholeInt(src.size.width, w) || !wholeInt(src.size.height, h))
        return false;
    const Texture2D& texture = *quad.texture;
    if (sx < 0 || sy < 0 || sx + w > texture.getPixelsWide() || sy + h > texture.getPixelsHigh())
        return false;
    const bool mirrorX = t.a < 0, mirrorY = t.d < 0;
    const IntRect quadBox{mirrorX ? X - w : X, mirrorY ? Y - h : Y, mirrorX ? X : X + w, mirrorY ? Y : Y + h};
    const IntRect box = quadBox.intersect(clip);
    if (box.empty()) return true;
    // Texel column of pixel i: sx + (i - X), or sx + (X - 1 - i) mirrored.
    const int step = mirrorX ? -1 : 1;
    const int firstColumn = mirrorX ? sx + (X - 1 - box.x0) : sx + (box.x0 - X);
    // Texel row (from the top) of pixel row j: sy + h - 1 - (j - Y), or sy + h - Y + j mirrored. Going up
    // one pixel row goes up one memory row of the target and one texel row (down, mirrored).
    const int firstRow = mirrorY ? sy + h - Y + box.y0 : sy + h - 1 - (box.y0 - Y);
    const long texStride = mirrorY ? texture.getPixelsWide() : -long(texture.getPixelsWide());
    BlendSpan::block(target.row(target.getHeight() - 1 - box.y0) + box.x0, -long(target.getWidth()),
                     texture.getTexels().row(firstRow) + firstColumn, texStride, step, box.width(),
                     box.height(), quad.colors[0], _simd);
    return true;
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
    const IntRect clip = quad.clip.intersect(target.bounds());
    if (clip.empty()) return;

    const bool axisAligned = b == 0 && c == 0 && !quad.rotated && uniformColor(quad);
    if (_fastPath && axisAligned && _drawWholePixels(quad, target, clip)) return;

    const InverseMap inv = inverseOf(a, b, c, d, t.tx, t.ty);
    // Candidate pixels: the quad's bounding box, one pixel wider on each side, within the clip.
    double xs[4] = {0, a * w, c * h, a * w + c * h}, ys[4] = {0, b * w, d * h, b * w + d * h};
    double minX = *std::min_element(xs, xs + 4) + inv.tx, maxX = *std::max_element(xs, xs + 4) + inv.tx;
    double minY = *std::min_element(ys, ys + 4) + inv.ty, maxY = *std::max_element(ys, ys + 4) + inv.ty;
    IntRect box{clampToInt(std::floor(minX)) - 1, clampToInt(std::floor(minY)) - 1,
                clampToInt(std::ceil(maxX)) + 1, clampToInt(std::ceil(maxY)) + 1};
    box = box.intersect(clip);
    if (box.empty()) return;

    const Texture2D::TexParams& params = texture.getTexParameters();
    const int texW = texture.getPixelsWide(), texH = texture.getPixelsHigh();
    const Rect& src = quad.source;
    const int targetH = target.getHeight();

    if (_fastPath && axisAligned) {
        // Separable: the texel column depends on the pixel column only, the row on the row only.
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
        // The texel columns the row reads, each once: a row whose texels there are all equal (a
        // stretched plain picture, such as a popup's shade) blends one tint over its whole run.
        // Columns follow the pixels in order, so neighbours are the repeats (a repeating texture
        // may read a column again later: then it is only looked at twice).
        _distinctColumns.assign(_columns.begin(), _columns.end());
        _distinctColumns.erase(std::unique(_distinctColumns.begin(), _distinctColumns.end()),
                               _distinctColumns.end());
        const bool fewColumns = _distinctColumns.size() <= MAX_PLAIN_COLUMNS;
        for (int j = box.y0; j < box.y1; ++j) {
            double ly = inv.localY(0.0, centre(j) - inv.ty);
            if (!(ly >= 0 && ly < h)) continue;
            const uint32_t* texRow = texture.getTexels().row(ay.texel(h - ly));
            const uint32_t texel = texRow[_distinctColumns[0]];
            const bool plain = fewColumns && std::all_of(_distinctColumns.begin(), _distinctColumns.end(),
                                                         [&](int k) { return texRow[k] == texel; });
            if (plain)
                BlendSpan::constant(target.row(targetH - 1 - j) + first, texel, count, quad.colors[0], _simd);
            else
                BlendSpan::indexed(target.row(targetH - 1 - j) + first, texRow, _columns.data(), count,
                                   quad.colors[0], _simd);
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
            dstRow[i] = BlendSpan::over(dstRow[i], BlendSpan::tint(texel, color));
        }
    }
}

} // namespace engine

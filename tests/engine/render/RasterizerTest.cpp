#include "engine/render/Rasterizer.h"

#include "RenderTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace engine {
namespace {

using test::BACKGROUND;
using test::makeQuad;
using test::makeTexture;
using test::texelColor;

constexpr int CANVAS_W = 128, CANVAS_H = 192;

Surface drawOne(const QuadCommand& quad, bool fastPath = true) {
    Surface canvas(CANVAS_W, CANVAS_H, BACKGROUND);
    Rasterizer r;
    r.setFastPathEnabled(fastPath);
    r.drawQuad(quad, canvas);
    return canvas;
}

// ---------------------------------------------------------------- the pixel rule

struct MappingCase {
    std::string name;
    int texW, texH;
    AffineTransform transform;
    // Where texel column u lands (pixel columns [first, first + count)), and likewise for rows counted
    // from the texture's bottom row.
    std::function<std::pair<int, int>(int u)> columns;
    std::function<std::pair<int, int>(int vFromBottom)> rows;
};

// Every pixel of the canvas is checked: the covered ones show the expected texel, the others keep
// the background.
void expectMapping(const MappingCase& c, bool fastPath) {
    auto texture = makeTexture(c.texW, c.texH);
    Surface canvas =
        drawOne(makeQuad(texture, Rect(0, 0, float(c.texW), float(c.texH)), c.transform), fastPath);
    Surface expected(CANVAS_W, CANVAS_H, BACKGROUND);
    for (int u = 0; u < c.texW; ++u) {
        auto [x0, nx] = c.columns(u);
        for (int vb = 0; vb < c.texH; ++vb) {
            auto [y0, ny] = c.rows(vb);
            for (int x = x0; x < x0 + nx; ++x)
                for (int y = y0; y < y0 + ny; ++y)
                    expected.setPixel(x, y, texelColor(u, c.texH - 1 - vb));
        }
    }
    for (int y = 0; y < CANVAS_H; ++y)
        for (int x = 0; x < CANVAS_W; ++x)
            ASSERT_EQ(canvas.getPixel(x, y), expected.getPixel(x, y))
                << c.name << " at (" << x << "," << y << ")" << (fastPath ? " fast" : " general");
}

class PixelRule : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PixelRule, TexelsLandWhereTheRuleSays) {
    expectMapping(GetParam(), true);
    expectMapping(GetParam(), false);
}

// Quads as the canvas tree gives them: a node snapped to (X, Y) under a root at (0.5, 0.5).
AffineTransform at(float x, float y, float sx = 1, float sy = 1) {
    return {sx, 0, 0, sy, x + 0.5f, y + 0.5f};
}

auto one(int base) {
    return [base](int i) { return std::pair{base + i, 1}; };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelRule,
    ::testing::Values(
        // Texel (u, v) of an unscaled quad at (X, Y) is pixel (X + u, Y + v), v from the bottom.
        MappingCase{"unscaled", 7, 5, at(10, 20), one(10), one(20)},
        MappingCase{"at the origin", 3, 4, at(0, 0), one(0), one(0)},
        // A node at x = 10.7 snapped down to 10 draws at pixel 10.
        MappingCase{"snapped 10.7", 4, 4, at(std::floor(10.7f), 3), one(10), one(3)},
        // Unsnapped, the left edge is at 11.2: the first centre inside is 11.5.
        MappingCase{"unsnapped 10.7", 4, 4, at(10.7f, 3), one(11), one(3)},
        // Mirrored: the quad extends to the left of / below its origin, texel 0 next to it.
        MappingCase{"mirrored x", 5, 3, at(40, 30, -1, 1),
                    [](int u) {
                        return std::pair{39 - u, 1};
                    },
                    one(30)},
        MappingCase{"mirrored y", 3, 5, at(40, 30, 1, -1), one(40),
                    [](int v) {
                        return std::pair{29 - v, 1};
                    }},
        MappingCase{"mirrored both, scale 2", 3, 2, at(50, 60, -2, -2),
                    [](int u) {
                        return std::pair{48 - 2 * u, 2};
                    },
                    [](int v) {
                        return std::pair{58 - 2 * v, 2};
                    }},
        MappingCase{"scale 3", 4, 3, at(5, 7, 3, 3),
                    [](int u) {
                        return std::pair{5 + 3 * u, 3};
                    },
                    [](int v) {
                        return std::pair{7 + 3 * v, 3};
                    }},
        // Scale 0.5: pixel X + k samples local 2k, so even texels show and odd ones vanish.
        MappingCase{"scale 0.5", 8, 2, at(12, 9, 0.5f, 1),
                    [](int u) {
                        return u % 2 ? std::pair{0, 0} : std::pair{12 + u / 2, 1};
                    },
                    one(9)},
        // Scale 1.5 on four texels: pixel offsets 0..5 sample local 0, .67, 1.33, 2, 2.67, 3.33.
        MappingCase{"scale 1.5", 4, 1, at(20, 9, 1.5f, 1),
                    [](int u) {
                        constexpr std::pair<int, int> spans[] = {{20, 2}, {22, 1}, {23, 2}, {25, 1}};
                        return spans[u];
                    },
                    one(9)},
        // A third, as strands scale their rungs: 9 texels into 3 pixels, texels 0, 3, 6.
        MappingCase{"scale 1/3", 9, 1, at(30, 9, 1.0f / 3, 1),
                    [](int u) {
                        return u % 3 ? std::pair{0, 0} : std::pair{30 + u / 3, 1};
                    },
                    one(9)}),
    [](const auto& testInfo) {
        std::string n = testInfo.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(PixelRuleRotation, QuarterTurnClockwiseMovesTopLeftToTopRight) {
    auto texture = makeTexture(3, 2);
    AffineTransform t = AffineTransform::rotation(90).then(AffineTransform::translation(60.5f, 80.5f));
    for (bool fast : {true, false}) {
        Surface canvas = drawOne(makeQuad(texture, Rect(0, 0, 3, 2), t), fast);
        // Local (lx, ly) -> (60.5 + ly, 80.5 - lx): texel column u becomes pixel row 79 - u, texel
        // row v (from the top) becomes pixel column 60 + (1 - v).
        for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 2; ++v)
                EXPECT_EQ(canvas.getPixel(60 + 1 - v, 79 - u), texelColor(u, v));
        EXPECT_EQ(canvas.getPixel(59, 79), BACKGROUND);
        EXPECT_EQ(canvas.getPixel(62, 79), BACKGROUND);
        EXPECT_EQ(canvas.getPixel(60, 80), BACKGROUND);
        EXPECT_EQ(canvas.getPixel(60, 76), BACKGROUND);
    }
}

TEST(PixelRuleRotation, RotatedStorageShowsTheUprightPicture) {
    // The picture as drawn upright, and the same picture stored a quarter turn clockwise in a sheet.
    constexpr int W = 5, H = 3;
    auto upright = makeTexture(W, H);
    Surface stored(H + 2, W + 1, {0, 0, 0, 0});
    for (int v = 0; v < H; ++v)
        for (int u = 0; u < W; ++u)
            stored.row(1 + u)[2 + (H - 1 - v)] = packPixel(texelColor(u, v));
    RefPtr<Texture2D> sheet(Texture2D::create(stored));

    for (AffineTransform t :
         {at(10, 10), at(30, 40, -2, 3), AffineTransform::rotation(30).then(at(60, 60))}) {
        QuadCommand rotated = makeQuad(sheet, Rect(2, 1, W, H), t);
        rotated.rotated = true;
        for (bool fast : {true, false})
            EXPECT_EQ(drawOne(rotated, fast), drawOne(makeQuad(upright, Rect(0, 0, W, H), t), fast));
    }
}

TEST(PixelRuleSource, SubRectangleNeverBleedsIntoNeighbours) {
    // A 3 x 2 frame in the middle of a sheet, scaled by awkward factors: only its own texels show.
    auto sheet = makeTexture(9, 6);
    for (float s : {1.0f, 0.7f, 1.3f, 2.0f, -1.0f, -2.5f}) {
        Surface canvas = drawOne(makeQuad(sheet, Rect(3, 2, 3, 2), at(50, 50, s, s)));
        for (int y = 0; y < CANVAS_H; ++y)
            for (int x = 0; x < CANVAS_W; ++x) {
                Color4B p = canvas.getPixel(x, y);
                if (p == BACKGROUND) continue;
                int u = (p.r - 20) / 9, v = (p.g - 20) / 9;
                EXPECT_TRUE(u >= 3 && u < 6 && v >= 2 && v < 4)
                    << "scale " << s << " texel " << u << "," << v;
            }
    }
}

TEST(PixelRuleSource, WrapModesApplyOutsideTheTexture) {
    // A source wider than the texture: repeat tiles it, clamp stretches the edge texel.
    auto texture = makeTexture(3, 1);
    for (auto wrap : {Texture2D::Wrap::REPEAT, Texture2D::Wrap::CLAMP_TO_EDGE}) {
        texture->setTexParameters({Texture2D::Filter::NEAREST, Texture2D::Filter::NEAREST, wrap, wrap});
        Surface canvas = drawOne(makeQuad(texture, Rect(0, 0, 7, 1), at(0, 0)));
        for (int x = 0; x < 7; ++x) {
            int u = wrap == Texture2D::Wrap::REPEAT ? x % 3 : std::min(x, 2);
            EXPECT_EQ(canvas.getPixel(x, 0), texelColor(u, 0)) << x;
        }
    }
}

TEST(PixelRuleDegenerate, EmptyOrSingularQuadsDrawNothing) {
    auto texture = makeTexture(4, 4);
    Surface untouched(CANVAS_W, CANVAS_H, BACKGROUND);
    EXPECT_EQ(drawOne(makeQuad(texture, Rect(0, 0, 4, 4), at(10, 10, 0, 1))), untouched);
    EXPECT_EQ(drawOne(makeQuad(texture, Rect(0, 0, 0, 4), at(10, 10))), untouched);
    EXPECT_EQ(drawOne(makeQuad(texture, Rect(0, 0, 4, 4), at(10, 10), {255, 255, 255, 0})), untouched);
    EXPECT_EQ(drawOne(makeQuad(RefPtr<Texture2D>(), Rect(0, 0, 4, 4), at(10, 10))), untouched);
    EXPECT_EQ(drawOne(makeQuad(texture, Rect(0, 0, 4, 4), at(NAN, 10))), untouched);
    // Far outside, huge: clipped away without trouble.
    EXPECT_EQ(drawOne(makeQuad(texture, Rect(0, 0, 4, 4), at(-1e9f, 10, 1e3f, 1))), untouched);
}

// ---------------------------------------------------------------- fast path = general path

// Targets to draw on: opaque, and one whose alpha varies from pixel to pixel (render textures
// cleared to transparent), which takes the exact non-opaque blend.
Surface randomTarget(bool opaque, unsigned seed) {
    std::mt19937 rng(seed);
    Surface s(CANVAS_W, CANVAS_H);
    for (int y = 0; y < CANVAS_H; ++y)
        for (int x = 0; x < CANVAS_W; ++x) {
            uint32_t p = rng();
            if (opaque)
                p |= 0xFF000000u;
            else if (x % 3 == 0)
                p |= 0xFF000000u;
            s.row(y)[x] = p;
        }
    return s;
}

// Every path and blend variant must give the same pixels: the whole-pixel integer path, the
// separable path and the general one, with and without SIMD, on opaque and see-through targets.
TEST(RasterizerPaths, AllPathsAgreeOnRandomQuads) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-10, 130), frac(0, 1);
    const float scales[] = {1, 1, 1, -1, 2, 3, -2, 0.5f, 1.5f, -0.75f, 1.0f / 3, 2.25f};
    auto sheet = makeTexture(16, 16);
    for (bool opaque : {true, false}) {
        Surface reference = randomTarget(opaque, 9);
        Surface variants[2] = {reference, reference};
        Rasterizer general, fastSimd, fastScalar;
        general.setFastPathEnabled(false);
        general.setSimdEnabled(false);
        fastScalar.setSimdEnabled(false);
        for (int n = 0; n < 600; ++n) {
            float sx = scales[rng() % 12], sy = scales[rng() % 12];
            float x = n % 3 ? std::floor(pos(rng)) : pos(rng), y = n % 4 ? std::floor(pos(rng)) : pos(rng);
            Rect src(float(rng() % 8), float(rng() % 8), float(1 + rng() % 9), float(1 + rng() % 8));
            if (n % 7 == 0) src.origin.x += frac(rng);
            Color4B tint{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
            if (n % 4 == 0) tint = {255, 255, 255, uint8_t(rng())};
            if (n % 5 == 0) tint = {255, 255, 255, 255};
            QuadCommand q = makeQuad(sheet, src, at(x, y, sx, sy), tint);
            general.drawQuad(q, reference);
            fastSimd.drawQuad(q, variants[0]);
            fastScalar.drawQuad(q, variants[1]);
            ASSERT_EQ(variants[0], reference)
                << "fast with SIMD, quad " << n << (opaque ? "" : " see-through");
            ASSERT_EQ(variants[1], reference)
                << "fast without SIMD, quad " << n << (opaque ? "" : " see-through");
        }
    }
}

// Pixel art whose texels are each clear or opaque (a bead, a glyph) under colours of full alpha takes
// a shorter blend; mixed with half-clear texels and part-transparent colours, at whole and
// fractional places, widths 1 to 9 (every chunk of four, two and one), on both kinds of target, it
// must give the general path's pixels.
TEST(RasterizerPaths, ClearOrOpaqueTexelsBlendAsEverythingElse) {
    std::mt19937 rng(77);
    Surface texels(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t alpha = (x + y) % 5 == 0 ? 0u : (x * y) % 11 == 3 ? 0x80u : 0xFFu;
            texels.row(y)[x] = (alpha << 24) | (rng() & 0xFFFFFFu);
        }
    RefPtr<Texture2D> sheet(Texture2D::create(texels));
    for (bool opaque : {true, false}) {
        Surface reference = randomTarget(opaque, 5);
        Surface variants[2] = {reference, reference};
        Rasterizer general, fastSimd, fastScalar;
        general.setFastPathEnabled(false);
        general.setSimdEnabled(false);
        fastScalar.setSimdEnabled(false);
        for (int n = 0; n < 400; ++n) {
            const float x = n % 5 ? float(rng() % 130) - 2 : float(rng() % 1300) / 10;
            const float y = float(rng() % 190);
            Rect src(float(rng() % 7), float(rng() % 7), float(1 + n % 9), float(1 + rng() % 9));
            Color4B tint{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
            if (n % 6 == 0) tint.a = uint8_t(rng());
            QuadCommand q =
                makeQuad(sheet, src, at(x, y, n % 7 == 0 ? -1.0f : 1.0f, n % 3 ? 1.0f : 2.0f), tint);
            general.drawQuad(q, reference);
            fastSimd.drawQuad(q, variants[0]);
            fastScalar.drawQuad(q, variants[1]);
            ASSERT_EQ(variants[0], reference)
                << "fast with SIMD, quad " << n << (opaque ? "" : " see-through");
            ASSERT_EQ(variants[1], reference)
                << "fast without SIMD, quad " << n << (opaque ? "" : " see-through");
        }
    }
}

// A plain source stretched over many pixels (a popup's shade) takes a run of its own; it must
// blend exactly as the general path does, for see-through, opaque and half-transparent texels and
// tints, on opaque and see-through targets, and leave a source that is not plain to the texel walk.
TEST(RasterizerPaths, StretchedPlainSourceMatchesGeneralPath) {
    struct Case {
        uint32_t texel;
        Color4B tint;
    };
    const Case cases[] = {
        {0x80102030u, {255, 255, 255, 255}}, {0xFF405060u, {255, 255, 255, 128}},
        {0xFF405060u, {200, 100, 50, 255}},  {0x00FFFFFFu, {255, 255, 255, 255}},
        {0xFFFFFFFFu, {0, 0, 0, 1}},         {0x7F0000FFu, {17, 230, 99, 201}},
    };
    for (bool opaque : {true, false})
        for (const Case& c : cases) {
            Surface texels(3, 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    texels.row(y)[x] = x == 1 ? c.texel : 0xFF00FF00u;
            RefPtr<Texture2D> texture(Texture2D::create(texels));
            // Column 1 alone (plain), and columns 1 and 2 (two colours), stretched 40 x 30 at a
            // fractional and a whole position.
            for (float x : {3.0f, 3.25f})
                for (float width : {1.0f, 2.0f}) {
                    QuadCommand q = makeQuad(texture, Rect(1, 0, width, 2), at(x, 5, 40 / width, 15), c.tint);
                    Surface reference = randomTarget(opaque, 3), simd = reference, scalar = reference;
                    Rasterizer general, fastSimd, fastScalar;
                    general.setFastPathEnabled(false);
                    general.setSimdEnabled(false);
                    fastScalar.setSimdEnabled(false);
                    general.drawQuad(q, reference);
                    fastSimd.drawQuad(q, simd);
                    fastScalar.drawQuad(q, scalar);
                    EXPECT_EQ(simd, reference)
                        << std::hex << c.texel << (opaque ? "" : " see-through") << " at " << x;
                    EXPECT_EQ(scalar, reference)
                        << std::hex << c.texel << (opaque ? "" : " see-through") << " at " << x;
                }
        }
}

// An opaque quad over the whole target hides what was drawn before it; the rasteriser may skip
// that, and must give the pixels of drawing everything. Covers that fall short by a pixel, by a
// see-through texel or a colour alpha of 254 hide nothing and skip nothing.
TEST(RasterizerPaths, OpaqueCoverOfTheWholeTargetGivesThePixelsOfDrawingEverything) {
    struct Cover {
        const char* name;
        float x, y, scale;
        uint32_t corner; // texel (0, 0) of the plain 4 x 4 source
        uint8_t alpha;
    };
    const Cover covers[] = {
        {"exact cover", 0.5f, 0.5f, 48, 0xFF405060u, 255},
        {"larger, fractional", -3.25f, -7.5f, 60, 0xFF405060u, 255},
        {"one column short", 1.5f, 0.5f, 48, 0xFF405060u, 255},
        {"see-through texel", 0.5f, 0.5f, 48, 0x80405060u, 255},
        {"colour alpha 254", 0.5f, 0.5f, 48, 0xFF405060u, 254},
    };
    auto sheet = makeTexture(16, 16);
    for (const Cover& c : covers) {
        Surface texels(4, 4, {0x60, 0x50, 0x40, 0xFF});
        texels.row(0)[0] = c.corner;
        RefPtr<Texture2D> plain(Texture2D::create(texels));
        RenderQueue queue;
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> pos(-10, 130);
        auto scatter = [&](int n) {
            for (int k = 0; k < n; ++k)
                queue.addQuad(makeQuad(sheet, Rect(float(rng() % 8), float(rng() % 8), 5, 4),
                                       at(std::floor(pos(rng)), std::floor(pos(rng)), k % 2 ? 2.0f : 1.0f),
                                       {255, 255, 255, uint8_t(rng())}));
        };
        scatter(40);
        queue.addQuad(
            makeQuad(plain, Rect(0, 0, 4, 4), at(c.x, c.y, c.scale, c.scale), {255, 255, 255, c.alpha}));
        scatter(20);
        for (bool opaque : {true, false}) {
            Surface reference = randomTarget(opaque, 5), fast = reference;
            Rasterizer general, rasterizer;
            general.setFastPathEnabled(false);
            general.draw(queue, reference);
            rasterizer.draw(queue, fast);
            EXPECT_EQ(fast, reference) << c.name << (opaque ? "" : " see-through");
        }
    }
}

// ---------------------------------------------------------------- colour

struct BlendCase {
    std::string name;
    Color4B dst, texel, tint, expected;
};

class Blending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blending, TexelTimesColourOverTarget) {
    const BlendCase& c = GetParam();
    RefPtr<Texture2D> texture = test::makeSolidTexture(2, 2, c.texel);
    for (bool fast : {true, false}) {
        Surface canvas(4, 4, c.dst);
        Rasterizer r;
        r.setFastPathEnabled(fast);
        r.drawQuad(makeQuad(texture, Rect(0, 0, 2, 2), at(1, 1), c.tint), canvas);
        EXPECT_EQ(canvas.getPixel(1, 1), c.expected) << (fast ? "fast" : "general");
        EXPECT_EQ(canvas.getPixel(0, 0), c.dst);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Blending,
    ::testing::Values(
        BlendCase{"opaque replaces",
                  {9, 9, 9, 255},
                  {200, 100, 50, 255},
                  {255, 255, 255, 255},
                  {200, 100, 50, 255}},
        BlendCase{"transparent texel keeps",
                  {9, 9, 9, 255},
                  {200, 100, 50, 0},
                  {255, 255, 255, 255},
                  {9, 9, 9, 255}},
        // 255 * 128 / 255 = 128 of white over black.
        BlendCase{
            "half opacity", {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        // Tint multiplies: 50 * 128 / 255 = 25.1 -> 25; 250 * 0 = 0.
        BlendCase{"tint", {200, 100, 0, 255}, {100, 50, 250, 255}, {255, 128, 0, 255}, {100, 25, 0, 255}},
        // Texel alpha 128 times opacity 128: 64.25 -> 64; 255 * 64 / 255 + 100 * 191 / 255 = 138.9.
        BlendCase{"alpha times opacity",
                  {100, 100, 100, 255},
                  {255, 0, 255, 128},
                  {255, 255, 255, 128},
                  {139, 75, 139, 255}},
        // Straight alpha over an empty target keeps the colour, not a darkened one.
        BlendCase{"over transparent", {0, 0, 0, 0}, {255, 0, 0, 128}, {255, 255, 255, 255}, {255, 0, 0, 128}},
        // a = 128 + 128 * 127 / 255 = 191.75 -> 192; red 255 * 128 / 192 = 170; blue 255 * 64 / 192 = 84.7.
        BlendCase{
            "half over half", {0, 0, 255, 128}, {255, 0, 0, 128}, {255, 255, 255, 255}, {170, 0, 85, 192}}),
    [](const auto& testInfo) {
        std::string n = testInfo.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(CornerColours, EachCornerTintsItsOwnSide) {
    RefPtr<Texture2D> white = test::makeSolidTexture(1, 1, {255, 255, 255, 255});
    QuadCommand q = makeQuad(white, Rect(0, 0, 1, 1), AffineTransform{20, 0, 0, 20, 0.5f, 0.5f});
    q.colors[QuadCommand::BOTTOM_LEFT] = {255, 0, 0, 255};
    q.colors[QuadCommand::BOTTOM_RIGHT] = {0, 255, 0, 255};
    q.colors[QuadCommand::TOP_LEFT] = {0, 0, 255, 255};
    q.colors[QuadCommand::TOP_RIGHT] = {255, 255, 255, 255};
    Surface canvas = drawOne(q);
    auto near = [](Color4B p, Color4B q2) {
        return std::abs(p.r - q2.r) < 30 && std::abs(p.g - q2.g) < 30 && std::abs(p.b - q2.b) < 30;
    };
    EXPECT_TRUE(near(canvas.getPixel(0, 0), {255, 0, 0, 255})) << canvas.getPixel(0, 0);
    EXPECT_TRUE(near(canvas.getPixel(19, 0), {0, 255, 0, 255})) << canvas.getPixel(19, 0);
    EXPECT_TRUE(near(canvas.getPixel(0, 19), {0, 0, 255, 255})) << canvas.getPixel(0, 19);
    EXPECT_TRUE(near(canvas.getPixel(19, 19), {255, 255, 255, 255})) << canvas.getPixel(19, 19);
}

TEST(QueueOrder, LaterQuadsDrawOnTop) {
    RenderQueue queue;
    queue.addQuad(makeQuad(test::makeSolidTexture(4, 4, {255, 0, 0, 255}), Rect(0, 0, 4, 4), at(0, 0)));
    queue.addQuad(makeQuad(test::makeSolidTexture(2, 2, {0, 0, 255, 255}), Rect(0, 0, 2, 2), at(1, 1)));
    Surface canvas(8, 8, BACKGROUND);
    Rasterizer().draw(queue, canvas);
    EXPECT_EQ(canvas.getPixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(canvas.getPixel(1, 1), Color4B(0, 0, 255, 255));
    EXPECT_EQ(canvas.getPixel(3, 3), Color4B(255, 0, 0, 255));
}

// ---------------------------------------------------------------- clipping

TEST(Clipping, QuadsStayInsideTheClipAndTheSurface) {
    RefPtr<Texture2D> red = test::makeSolidTexture(1, 1, {255, 0, 0, 255});
    RenderQueue queue;
    // Beyond the surface on every side.
    queue.addQuad(makeQuad(red, Rect(0, 0, 1, 1), AffineTransform{100, 0, 0, 100, -40, -40}));
    queue.pushClip({2, 3, 6, 5});
    queue.pushClip({4, 0, 10, 10}); // nested clips intersect: x 4..5, y 3..4
    queue.addQuad(makeQuad(test::makeSolidTexture(1, 1, {0, 255, 0, 255}), Rect(0, 0, 1, 1),
                           AffineTransform{8, 0, 0, 8, 0.5f, 0.5f}));
    queue.popClip();
    queue.popClip();
    EXPECT_EQ(queue.currentClip(), IntRect::unbounded());
    Surface canvas(10, 10, BACKGROUND);
    Rasterizer().draw(queue, canvas);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool green = x >= 4 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(canvas.getPixel(x, y), green ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255))
                << x << "," << y;
        }
}

} // namespace
} // namespace engine

#include "engine/render/Upscaler.h"

#include "RenderTestUtil.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr Color4B CLEAR{32, 41, 83, 255};

Surface patternCanvas(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.setPixel(x, y, {uint8_t(x * 10), uint8_t(y * 10), 200, 255});
    return s;
}

// What the screen must show: each canvas pixel as a scale x scale block with its bottom-left at
// (left, bottom), canvas coordinates (y up) on both sides, the clear colour elsewhere.
void expectScreen(const Surface& canvas, const Surface& screen, int scale, int left, int bottom) {
    for (int y = 0; y < screen.getHeight(); ++y)
        for (int x = 0; x < screen.getWidth(); ++x) {
            int cx = x - left, cy = y - bottom;
            bool inside = scale > 0 && cx >= 0 && cy >= 0 && cx < canvas.getWidth() * scale &&
                          cy < canvas.getHeight() * scale;
            Color4B want = inside ? canvas.getPixel(cx / scale, cy / scale) : CLEAR;
            ASSERT_EQ(screen.getPixel(x, y), want) << "screen pixel " << x << "," << y;
        }
}

struct UpscaleCase {
    const char* name;
    int screenW, screenH;
    int scale;        // as fitScale gives it, or forced
    int left, bottom; // expected picture origin
};

class Upscaling : public ::testing::TestWithParam<UpscaleCase> {};

TEST_P(Upscaling, CentresTheBlocksOverTheClearColour) {
    const UpscaleCase& c = GetParam();
    Surface canvas = patternCanvas(4, 3);
    Surface screen(c.screenW, c.screenH, {1, 2, 3, 4});
    Upscaler::upscale(canvas, screen, c.scale, CLEAR);
    expectScreen(canvas, screen, c.scale, c.left, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, Upscaling,
                         ::testing::Values(
                             // 13 x 11 fits 4 x 3 three times: 12 x 9, margins 1/0 and 2 split 1/1.
                             UpscaleCase{"odd margins", 13, 11, 3, 0, 1},
                             UpscaleCase{"exact fit", 8, 6, 2, 0, 0}, UpscaleCase{"tall", 8, 20, 2, 0, 7},
                             // Forced larger than fits: cut at the edges, still centred.
                             UpscaleCase{"cropped", 10, 5, 4, -3, -4},
                             UpscaleCase{"scale 0 clears", 3, 2, 0, 0, 0}),
                         [](const auto& testInfo) {
                             std::string n = testInfo.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(UpscalerFit, WholeFactorOfTheTighterSide) {
    EXPECT_EQ(Upscaler::fitScale(128, 192, 1080, 1920), 8);
    EXPECT_EQ(Upscaler::fitScale(128, 192, 720, 1280), 5);
    EXPECT_EQ(Upscaler::fitScale(128, 192, 100, 1000), 0);
    EXPECT_EQ(Upscaler::fitScale(128, 192, 0, 0), 0);
    EXPECT_EQ(Upscaler::fitScale(0, 192, 1080, 1920), 0);
}

TEST(UpscalerFit, ScreenCanvasPositionMatchesTheCanvasSprite) {
    // The canvas sprite sits at (floor(W/2), floor(H/2)) with its centre anchor; 1080 x 1920 at 8 puts
    // the picture's bottom-left at (540 - 512, 960 - 768).
    Surface canvas = patternCanvas(128, 192);
    Surface screen(1080, 1920);
    Upscaler::upscale(canvas, screen, 8, CLEAR);
    EXPECT_EQ(screen.getPixel(28, 192), canvas.getPixel(0, 0));
    EXPECT_EQ(screen.getPixel(27, 192), CLEAR);
    EXPECT_EQ(screen.getPixel(28, 191), CLEAR);
    EXPECT_EQ(screen.getPixel(28 + 1023, 192 + 1535), canvas.getPixel(127, 191));
    EXPECT_EQ(screen.getPixel(28 + 1024, 192 + 1535), CLEAR);
}

TEST(UpscalerFit, EmptySurfacesAreHarmless) {
    Surface canvas = patternCanvas(4, 3), empty;
    Upscaler::upscale(canvas, empty, 3, CLEAR);
    Surface screen(5, 5);
    Upscaler::upscale(empty, screen, 3, CLEAR);
    expectScreen(empty, screen, 0, 0, 0);
}

} // namespace
} // namespace engine

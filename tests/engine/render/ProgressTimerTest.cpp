/*
 * Checks ProgressTimer mostly by drawing it over an 8 x 4 picture and comparing each canvas pixel
 * with the expected texel or the background. drawTimer builds the node tree, and the reveal cases
 * supply the percentage, midpoint and rate with the box of pixels that must show. The bar grows
 * from the midpoint along the axis the rate selects, and uncovers the picture in place without
 * stretching or moving it.
 */
#include "engine/render/ProgressTimer.h"

#include "RenderAssets.h"
#include "RenderTestUtil.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::BACKGROUND;
using test::texelColor;

class ProgressTimerTest : public test::RenderFixture {
  protected:
    // Draws a timer over an 8 x 4 picture at the canvas origin.
    Surface drawTimer(float percentage, Vec2 midpoint, Vec2 rate, uint8_t opacity = 255) {
        RefPtr<Node> root(Node::create());
        root->setPosition(0.5f, 0.5f);
        ProgressTimer* t = ProgressTimer::create(Sprite::createWithTexture(_texture.get()));
        t->setAnchorPoint({0, 0});
        t->setMidpoint(midpoint);
        t->setBarChangeRate(rate);
        t->setPercentage(percentage);
        t->setOpacity(opacity);
        root->addChild(t);
        return render(root.get(), 16, 16, BACKGROUND);
    }

    RefPtr<Texture2D> _texture = test::makeTexture(8, 4);
};

struct RevealCase {
    const char* name;
    float percentage;
    Vec2 midpoint, rate;
    int x0, x1, y0, y1; // shown pixels (canvas), half-open
};

class ProgressReveal : public ProgressTimerTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(ProgressReveal, ShowsThePartOfThePictureInPlace) {
    const RevealCase& c = GetParam();
    Surface canvas = drawTimer(c.percentage, c.midpoint, c.rate);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool shown = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            // Canvas rows count from the bottom and texel rows from the top, so canvas row 0 shows
            // texel row 3.
            ASSERT_EQ(canvas.getPixel(x, y), shown ? texelColor(x, 3 - y) : BACKGROUND)
                << c.name << " " << x << "," << y;
        }
}

// The first three are midpoints, the side the bar grows from; the last two are rates, which let
// only the width or only the height change.
const Vec2 LEFT{0, 0.5f}, RIGHT{1, 0.5f}, BOTTOM{0.5f, 0}, HORIZONTAL{1, 0}, VERTICAL{0, 1};

// The shown part is the percentage of 8 columns or 4 rows: 25 gives 2 columns. From the right, 75
// gives 6 columns, 2 to 7; from the middle, 50 gives 4 columns, two on each side of the centre, 2
// to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressReveal,
    ::testing::Values(RevealCase{"from the left 0", 0, LEFT, HORIZONTAL, 0, 0, 0, 0},
                      RevealCase{"from the left 25", 25, LEFT, HORIZONTAL, 0, 2, 0, 4},
                      RevealCase{"from the left 50", 50, LEFT, HORIZONTAL, 0, 4, 0, 4},
                      RevealCase{"from the left 100", 100, LEFT, HORIZONTAL, 0, 8, 0, 4},
                      RevealCase{"above 100 clamps", 180, LEFT, HORIZONTAL, 0, 8, 0, 4},
                      RevealCase{"below 0 clamps", -20, LEFT, HORIZONTAL, 0, 0, 0, 0},
                      RevealCase{"from the right 75", 75, RIGHT, HORIZONTAL, 2, 8, 0, 4},
                      RevealCase{"from the bottom 50", 50, BOTTOM, VERTICAL, 0, 8, 0, 2},
                      RevealCase{"from the middle 50", 50, {0.5f, 0.5f}, HORIZONTAL, 2, 6, 0, 4}),
    [](const auto& testInfo) {
        // Test names may hold only letters, digits and underscores, so the spaces are replaced.
        std::string n = testInfo.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(ProgressTimerTest, PercentageClampsAndContentSizeIsTheSprites) {
    RefPtr<ProgressTimer> t(ProgressTimer::create(Sprite::createWithTexture(_texture.get())));
    EXPECT_EQ(t->getContentSize(), Size(8, 4));
    EXPECT_EQ(t->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // NAN compares false with every number, so it can slip through a clamp made of plain
    // comparisons; it has to end as 0.
    for (auto [in, out] : {std::pair{50.0f, 50.0f}, {101.0f, 100.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}}) {
        t->setPercentage(in);
        EXPECT_EQ(t->getPercentage(), out) << in;
    }
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, OpacityOfTheTimerFadesTheBar) {
    // The bar is full, so only the opacity can keep it from showing, and it has to reach the
    // sprite's picture.
    Surface canvas = drawTimer(100, LEFT, HORIZONTAL, 0);
    EXPECT_EQ(canvas, Surface(16, 16, BACKGROUND));
}

} // namespace
} // namespace engine

#include "engine/render/Scale9Sprite.h"

#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"

#include "RenderAssets.h"
#include "RenderTestUtil.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::BACKGROUND;

// A 6 x 6 picture cut by insets (1, 2, 3, 1): columns 1 | 3 | 2 wide, rows from the top 2 | 1 | 3 high.
// Each of the nine regions has its own colour.
constexpr int PIC = 6;
const Rect INSETS(1, 2, 3, 1);
const int COL_EDGES[4] = {0, 1, 4, 6}; // x from the left
const int ROW_EDGES[4] = {0, 2, 3, 6}; // y from the top

Color4B regionColor(int col, int rowFromTop) {
    return {uint8_t(30 + col * 80), uint8_t(30 + rowFromTop * 80), 99, 255};
}

RefPtr<Texture2D> regionTexture() {
    Surface s(PIC, PIC);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int y = ROW_EDGES[r]; y < ROW_EDGES[r + 1]; ++y)
                for (int x = COL_EDGES[c]; x < COL_EDGES[c + 1]; ++x)
                    s.row(y)[x] = packPixel(regionColor(c, r));
    return RefPtr<Texture2D>(Texture2D::create(std::move(s)));
}

class Scale9Test : public test::RenderFixture {
  protected:
    // Draws the nine-slice at the canvas origin (root at 0.5, anchor 0) at the given size.
    Surface drawAt(Size size, Color3B color = Color3B::WHITE, uint8_t opacity = 255) {
        RefPtr<Node> root(Node::create());
        root->setPosition(0.5f, 0.5f);
        Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(_frame.get(), INSETS);
        s->setAnchorPoint({0, 0});
        s->setContentSize(size);
        s->setColor(color);
        s->setOpacity(opacity);
        root->addChild(s);
        return render(root.get(), 40, 40, BACKGROUND);
    }

    RefPtr<Texture2D> _texture = regionTexture();
    RefPtr<SpriteFrame> _frame{SpriteFrame::create(_texture.get(), Rect(0, 0, PIC, PIC))};
};

struct StretchCase {
    float width, height;
    int cols[3]; // drawn widths of the columns, left to right
    int rows[3]; // drawn heights of the rows, top to bottom
};

class Scale9Stretch : public Scale9Test, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(Scale9Stretch, CornersKeepTheirSizeAndBandsStretch) {
    const StretchCase& c = GetParam();
    Surface canvas = drawAt({c.width, c.height});
    // Canvas pixel bands: x from the left, y from the top of the drawn box.
    const int totalH = c.rows[0] + c.rows[1] + c.rows[2];
    int x0 = 0;
    for (int col = 0; col < 3; ++col) {
        int y0 = 0;
        for (int row = 0; row < 3; ++row) {
            for (int x = x0; x < x0 + c.cols[col]; ++x)
                for (int y = y0; y < y0 + c.rows[row]; ++y)
                    ASSERT_EQ(canvas.getPixel(x, totalH - 1 - y), regionColor(col, row))
                        << "size " << c.width << "x" << c.height << " region " << col << "," << row;
            y0 += c.rows[row];
        }
        x0 += c.cols[col];
    }
    EXPECT_EQ(canvas.getPixel(x0, 0), BACKGROUND);
    EXPECT_EQ(canvas.getPixel(0, totalH), BACKGROUND);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Scale9Stretch,
                         ::testing::Values(StretchCase{PIC, PIC, {1, 3, 2}, {2, 1, 3}},
                                           StretchCase{20, 12, {1, 17, 2}, {2, 7, 3}},
                                           StretchCase{3, 5, {1, 0, 2}, {2, 0, 3}},
                                           StretchCase{30, 6, {1, 27, 2}, {2, 1, 3}}));

TEST_F(Scale9Test, ShrinksProportionallyBelowTheCornersNeverInverted) {
    // Width 6 of corners 1 + 2 = 3 fits; width 1.5 halves them: left 0.5, right 1. Height 2.5 of
    // corners 2 + 3 halves them: top 1, bottom 1.5.
    Surface canvas = drawAt({1.5f, 2.5f});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            Color4B p = canvas.getPixel(x, y);
            if (x >= 2 || y >= 3) {
                EXPECT_EQ(p, BACKGROUND) << x << "," << y;
                continue;
            }
            // Every drawn pixel comes from a corner region.
            bool corner = false;
            for (int col : {0, 2})
                for (int row : {0, 2})
                    corner |= p == regionColor(col, row);
            EXPECT_TRUE(corner || p == BACKGROUND) << x << "," << y;
        }
    // Pixel x samples node x + a hair: column 0 covers 0..0.5, column 2 covers 0.5..1.5; the bottom
    // row covers 0..1.5 and the top row 1.5..2.5.
    EXPECT_EQ(canvas.getPixel(0, 0), regionColor(0, 2));
    EXPECT_EQ(canvas.getPixel(1, 1), regionColor(2, 2));
    EXPECT_EQ(canvas.getPixel(1, 2), regionColor(2, 0));
}

TEST_F(Scale9Test, TintAndOpacityReachEverySlice) {
    Surface canvas = drawAt({10, 10}, {0, 255, 0}, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            Color4B p = canvas.getPixel(x, y);
            EXPECT_EQ(p.r, 0);
            EXPECT_EQ(p.b, 0);
        }
    Surface faded = drawAt({10, 10}, Color3B::WHITE, 0);
    EXPECT_EQ(faded, Surface(40, 40, BACKGROUND));
}

TEST_F(Scale9Test, SetSpriteFrameResetsContentSizeAndClampsInsets) {
    RefPtr<Scale9Sprite> s(Scale9Sprite::createWithSpriteFrame(_frame.get(), INSETS));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getContentSize(), Size(PIC, PIC));
    s->setContentSize({50, 50});
    RefPtr<SpriteFrame> small(SpriteFrame::create(_texture.get(), Rect(0, 0, 3, 4)));
    s->setSpriteFrame(small.get());
    EXPECT_EQ(s->getContentSize(), Size(3, 4));
    EXPECT_EQ(s->getCapInsets(), Rect(1, 2, 2, 1)) << "insets kept, clamped into 3 x 4";
    s->setCapInsets(Rect(-5, 9, 100, 2));
    EXPECT_EQ(s->getCapInsets(), Rect(0, 4, 3, 0));
}

TEST_F(Scale9Test, ZeroHeightBandsMakeStrips) {
    // A top strip (the first two rows) as its own frame: insets (1, 2, 3, 0) keep its height while
    // it stretches sideways.
    RefPtr<SpriteFrame> strip(SpriteFrame::create(_texture.get(), Rect(0, 0, PIC, 2)));
    RefPtr<Node> root(Node::create());
    root->setPosition(0.5f, 0.5f);
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(strip.get(), Rect(1, 2, 3, 0));
    s->setAnchorPoint({0, 0});
    s->setContentSize({12, 2});
    root->addChild(s);
    Surface canvas = render(root.get(), 40, 40, BACKGROUND);
    EXPECT_EQ(canvas.getPixel(0, 0), regionColor(0, 0));
    EXPECT_EQ(canvas.getPixel(5, 1), regionColor(1, 0));
    EXPECT_EQ(canvas.getPixel(11, 0), regionColor(2, 0));
    EXPECT_EQ(canvas.getPixel(0, 2), BACKGROUND);
}

// The same picture stored three ways must draw the same: upright and untrimmed, turned a quarter
// turn in its sheet, and trimmed of a transparent border.
class Scale9Storage : public Scale9Test {
  protected:
    // The region picture inside a one-texel transparent border: 8 x 8.
    static Surface bordered() {
        Surface s(PIC + 2, PIC + 2, {0, 0, 0, 0});
        const Surface& inner = regionTexture()->getTexels();
        for (int y = 0; y < PIC; ++y)
            for (int x = 0; x < PIC; ++x)
                s.row(y + 1)[x + 1] = inner.row(y)[x];
        return s;
    }
    // `picture` stored a quarter turn clockwise at (1, 2) of a bigger sheet.
    static Surface turned(const Surface& picture) {
        const int w = picture.getWidth(), h = picture.getHeight();
        Surface s(h + 3, w + 4, {9, 9, 9, 255});
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u)
                s.row(2 + u)[1 + (h - 1 - v)] = picture.row(v)[u];
        return s;
    }
    Surface drawNode(Node* n) {
        RefPtr<Node> root(Node::create());
        root->setPosition(0.5f, 0.5f);
        n->setAnchorPoint({0, 0});
        n->setPosition(3, 4);
        root->addChild(n);
        return render(root.get(), 40, 40, BACKGROUND);
    }
};

TEST_F(Scale9Storage, RotatedAndTrimmedFramesDrawLikeTheUprightPicture) {
    const Surface picture = bordered();
    const Size size(PIC + 2, PIC + 2);
    RefPtr<Texture2D> upright(Texture2D::create(picture));
    RefPtr<Texture2D> sheet(Texture2D::create(turned(picture)));
    RefPtr<Texture2D> innerOnly = regionTexture();
    RefPtr<SpriteFrame> frames[] = {
        RefPtr<SpriteFrame>(SpriteFrame::create(upright.get(), Rect({}, size))),
        RefPtr<SpriteFrame>(
            SpriteFrame::create(sheet.get(), Rect(1, 2, size.width, size.height), true, {}, size)),
        // Trimmed to the inner 6 x 6, centred: offset 0.
        RefPtr<SpriteFrame>(SpriteFrame::create(innerOnly.get(), Rect(0, 0, PIC, PIC), false, {}, size)),
    };
    const Rect insets(2, 3, 3, 1);
    for (Size content : {size, Size(20, 13), Size(4, 5), Size(3.5f, 30)}) {
        Surface expected;
        for (size_t k = 0; k < std::size(frames); ++k) {
            Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frames[k].get(), insets);
            s->setContentSize(content);
            Surface drawn = drawNode(s);
            if (k == 0)
                expected = drawn;
            else
                EXPECT_EQ(drawn, expected)
                    << "frame " << k << " at " << content.width << "x" << content.height;
        }
    }
    // Bars over the same frames reveal the same pixels.
    for (float percentage : {30.0f, 75.0f}) {
        Surface expected;
        for (size_t k = 0; k < std::size(frames); ++k) {
            ProgressTimer* t = ProgressTimer::create(Sprite::createWithSpriteFrame(frames[k].get()));
            t->setMidpoint({0, 0.5f});
            t->setBarChangeRate({1, 0});
            t->setPercentage(percentage);
            Surface drawn = drawNode(t);
            if (k == 0)
                expected = drawn;
            else
                EXPECT_EQ(drawn, expected) << "bar over frame " << k << " at " << percentage;
        }
    }
}

TEST_F(Scale9Test, MissingFrameNameGivesNull) {
    test::RenderFixture::resetCaches();
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nope.png", INSETS), nullptr);
}

} // namespace
} // namespace engine

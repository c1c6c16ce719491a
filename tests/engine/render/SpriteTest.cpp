/*
 * Renders small sprites into an in-memory canvas and compares pixels, so placement, mirroring,
 * trimming and blending are judged by what is drawn. The drawing tests share one pattern: make a
 * texture, put a sprite anchored at (0, 0) under a root shifted by half a unit, then render. Texel
 * rows count from the top and canvas rows from the bottom, which is why expected rows run in
 * reverse. The remaining tests check sizes, cache use and what happens when a picture is missing.
 */
#include "engine/render/Sprite.h"

#include "RenderAssets.h"
#include "RenderTestUtil.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::BACKGROUND;
using test::texelColor;

class SpriteTest : public test::RenderFixture {
  protected:
    // The canvas tree: a root at (0.5, 0.5), as the pixel renderer's "main".
    RefPtr<Node> canvasRoot() {
        RefPtr<Node> root(Node::create());
        root->setPosition(0.5f, 0.5f);
        return root;
    }
    // The canvas is 64 x 64 and filled with BACKGROUND, so a pixel still equal to that colour
    // counts as not drawn.
    Surface draw(Node* root) { return render(root, 64, 64, BACKGROUND); }
};

TEST_F(SpriteTest, DefaultsCentreAnchorAndUntrimmedContentSize) {
    auto texture = test::makeTexture(6, 4);
    RefPtr<Sprite> s(Sprite::createWithTexture(texture.get()));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getContentSize(), Size(6, 4));
    // The picture cut from the texture is 3 x 2, yet the content size below is the untrimmed 9 x
    // 8, so trimming a picture does not change its layout.
    RefPtr<SpriteFrame> trimmed(SpriteFrame::create(texture.get(), Rect(1, 1, 3, 2), false, {1, 0}, {9, 8}));
    s->setSpriteFrame(trimmed.get());
    EXPECT_EQ(s->getContentSize(), Size(9, 8));
    EXPECT_TRUE(s->isFrameDisplayed(trimmed.get()));
    // A bare rect carries no untrimmed size, so the content size drops from 9 x 8 to the rect's
    // own 2 x 3.
    s->setTextureRect(Rect(0, 0, 2, 3));
    EXPECT_EQ(s->getContentSize(), Size(2, 3));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 2, 3));
}

// The canvas pixel rule through the tree: a sprite anchored at (0, 0) at whole (X, Y) under the
// root shows texel (u, v) on pixel (X + u, Y + v), v counted from its bottom row.
TEST_F(SpriteTest, SnappedSpriteLandsOnWholePixels) {
    auto texture = test::makeTexture(5, 3);
    // Both values are 10; the second shows that a caller who floors 10.7 first gets the same
    // pixels.
    for (float x : {10.0f, std::floor(10.7f)}) {
        RefPtr<Node> root = canvasRoot();
        Sprite* s = Sprite::createWithTexture(texture.get());
        s->setAnchorPoint({0, 0});
        s->setPosition(x, 20);
        root->addChild(s);
        Surface canvas = draw(root.get());
        // With three rows, texel row 0 is the top one and lands on pixel row 22, while row 2 lands
        // on pixel row 20.
        for (int u = 0; u < 5; ++u)
            for (int v = 0; v < 3; ++v)
                EXPECT_EQ(canvas.getPixel(10 + u, 20 + (2 - v)), texelColor(u, v));
        // Columns 9 and 15 sit just outside the drawn 10 to 14, so a sprite that is shifted or
        // stretched by a pixel shows up here.
        EXPECT_EQ(canvas.getPixel(9, 20), BACKGROUND);
        EXPECT_EQ(canvas.getPixel(15, 20), BACKGROUND);
    }
}

TEST_F(SpriteTest, FlipsMirrorInsideTheSameBoxAndNegativeScaleMirrorsAboutTheAnchor) {
    auto texture = test::makeTexture(4, 2);
    struct Case {
        const char* name;
        bool flipX, flipY;
        float scaleX;
        int firstColumn; // where texel column 0 lands
        int step;        // +1 left to right, -1 mirrored
    };
    // The picture is 4 wide at x = 10. Plain, it covers pixels 10 to 13. A flip keeps that box, so
    // column 0 moves to 13. A scale of -1 mirrors about the anchor at 10, so column 0 lands on 9
    // and the rest run down to 6. With both, the mirrors cancel in direction but the box stays on
    // the left: column 0 is at 6, rising to 9.
    const Case cases[] = {
        {"plain", false, false, 1, 10, 1},
        {"flipped x", true, false, 1, 13, -1},
        {"scale -1 at anchor 0", false, false, -1, 9, -1},
        {"flipped and scale -1", true, false, -1, 6, 1},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root = canvasRoot();
        Sprite* s = Sprite::createWithTexture(texture.get());
        s->setAnchorPoint({0, 0});
        s->setPosition(10, 10);
        s->setFlippedX(c.flipX);
        s->setScaleX(c.scaleX);
        root->addChild(s);
        Surface canvas = draw(root.get());
        // Pixel row 11 is the upper of the two rows drawn, so it shows texel row 0.
        for (int u = 0; u < 4; ++u)
            EXPECT_EQ(canvas.getPixel(c.firstColumn + c.step * u, 11), texelColor(u, 0))
                << c.name << " u=" << u;
    }
    // Flipped vertically: the top texel row goes to the bottom pixel row.
    RefPtr<Node> root = canvasRoot();
    Sprite* s = Sprite::createWithTexture(texture.get());
    s->setAnchorPoint({0, 0});
    s->setPosition(10, 10);
    s->setFlippedY(true);
    root->addChild(s);
    // Without the flip this pixel would show texel (0, 1).
    EXPECT_EQ(draw(root.get()).getPixel(10, 10), texelColor(0, 0));
}

TEST_F(SpriteTest, TrimmedFrameDrawsAtItsOffsetInsideTheUntrimmedBox) {
    // A 2 x 2 trimmed picture of an untrimmed 6 x 4: offset (1, -1) puts its bottom-left at
    // ((6 - 2) / 2 + 1, (4 - 2) / 2 - 1) = (3, 0) of the box.
    auto texture = test::makeTexture(8, 8);
    RefPtr<SpriteFrame> frame(SpriteFrame::create(texture.get(), Rect(5, 2, 2, 2), false, {1, -1}, {6, 4}));
    RefPtr<Node> root = canvasRoot();
    Sprite* s = Sprite::createWithSpriteFrame(frame.get());
    s->setAnchorPoint({0, 0});
    s->setPosition(20, 30);
    root->addChild(s);
    Surface canvas = draw(root.get());
    // The picture's bottom-left pixel is (20 + 3, 30 + 0) = (23, 30). Texel (5, 2) is the region's
    // top-left, one row higher at (23, 31), and texel (6, 3) is its bottom-right.
    EXPECT_EQ(canvas.getPixel(23, 31), texelColor(5, 2));
    EXPECT_EQ(canvas.getPixel(24, 30), texelColor(6, 3));
    int drawn = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            drawn += canvas.getPixel(x, y) != BACKGROUND;
    EXPECT_EQ(drawn, 4) << "the trimmed margins stay empty";
}

TEST_F(SpriteTest, ColourTintsAndOpacityBlends) {
    // White texels times the tint give exactly (255, 0, 0), so the result depends only on the
    // opacity and the background.
    auto white = test::makeSolidTexture(2, 2, {255, 255, 255, 255});
    RefPtr<Node> root = canvasRoot();
    Sprite* s = Sprite::createWithTexture(white.get());
    s->setAnchorPoint({0, 0});
    s->setColor({255, 0, 0});
    s->setOpacity(128);
    root->addChild(s);
    // 255 * 128 / 255 + 32 * 127 / 255 = 143.9; green 41 * 127 / 255 = 20.4; blue 83 * 127 / 255 = 41.3
    EXPECT_EQ(draw(root.get()).getPixel(0, 0), Color4B(144, 20, 41, 255));
    // A plain parent does not pass its opacity on.
    root->setOpacity(0);
    EXPECT_EQ(draw(root.get()).getPixel(0, 0), Color4B(144, 20, 41, 255));
}

TEST_F(SpriteTest, MissingPicturesGiveNullWithALogLine) {
    LogCapture logs;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    EXPECT_TRUE(logs.contains("nothing.png"));
    EXPECT_EQ(Sprite::create(path("nothing.png")), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // A sprite created without a picture is valid, unlike the failed creations above; it has zero
    // size until it gets a frame.
    RefPtr<Sprite> empty(Sprite::create());
    EXPECT_FALSE(empty->setSpriteFrame("nothing.png"));
    EXPECT_EQ(empty->getContentSize(), Size());
    // The sprite is visited directly because an empty queue proves that no draw was issued, which
    // unchanged pixels could not.
    RenderQueue queue;
    empty->visit(queue, AffineTransform::identity());
    EXPECT_TRUE(queue.empty());
}

TEST_F(SpriteTest, ImageFileSpriteComesThroughTheTextureCache) {
    Surface picture(3, 2, {9, 8, 7, 255});
    writePng("pic.png", picture);
    RefPtr<Sprite> s(Sprite::create(path("pic.png")));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(3, 2));
    // The pointers must match: the sprite uses the cached texture itself, not a second copy of the
    // file.
    EXPECT_EQ(s->getTexture(), TextureCache::getInstance().getTextureForKey(path("pic.png")));
}

} // namespace
} // namespace engine

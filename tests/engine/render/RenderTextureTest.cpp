/*
 * Checks an off-screen canvas by drawing a 3 x 2 texture into it and comparing the resulting
 * pixels by exact colour. The fixture builds a small node tree and a 128 x 192 canvas before each
 * test, and a helper runs clear, visit and end in that order. Pixels are read after end, and a
 * hook between visit and end lets a test change the nodes in that gap.
 */
#include "engine/render/RenderTexture.h"

#include "RenderAssets.h"
#include "RenderTestUtil.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::texelColor;

constexpr Color4B CLEAR{32, 41, 83, 255};

class RenderTextureTest : public test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        _canvas = RenderTexture::create(128, 192);
        _main = Node::create();
        // With this half-pixel shift the sprite spans x 10.5 to 13.5, and the tests expect columns
        // 10 and 12 filled and 13 still clear.
        _main->setPosition(0.5f, 0.5f);
        _main->setVisible(false);
        _sprite = Sprite::createWithTexture(_texture.get());
        _sprite->setAnchorPoint({0, 0});
        _sprite->setPosition(10, 20);
        _main->addChild(_sprite);
    }

    // One canvas pass as the pixel renderer makes it: "main" visible only for the visit.
    void pass(const std::function<void()>& beforeEnd = nullptr) {
        _canvas->beginWithClear(CLEAR);
        _main->setVisible(true);
        _canvas->visitNode(_main.get());
        _main->setVisible(false);
        if (beforeEnd) beforeEnd();
        _canvas->end();
    }

    RefPtr<Texture2D> _texture = test::makeTexture(3, 2);
    RefPtr<RenderTexture> _canvas;
    RefPtr<Node> _main;
    Sprite* _sprite = nullptr;
};

TEST_F(RenderTextureTest, VisitDrawsTheTreeIntoTheCanvas) {
    pass();
    const Surface& s = _canvas->getSurface();
    ASSERT_EQ(s.getWidth(), 128);
    ASSERT_EQ(s.getHeight(), 192);
    // The picture is two rows high with its bottom row at y 20, so the top texel row, v = 0, lands
    // on y 21.
    EXPECT_EQ(s.getPixel(10, 21), texelColor(0, 0));
    EXPECT_EQ(s.getPixel(12, 20), texelColor(2, 1));
    EXPECT_EQ(s.getPixel(13, 20), CLEAR);
    EXPECT_EQ(s.getPixel(0, 0), CLEAR);
    // The texture follows the picture (rows top first).
    EXPECT_EQ(_canvas->getTexture()->getTexels(), s);
}

TEST_F(RenderTextureTest, WhatTheVisitSawIsDrawnEvenIfNodesChangeBeforeEnd) {
    // The hook runs after the visit, so moving, fading and detaching the sprite must neither
    // change what was recorded nor draw it at its new place.
    pass([&] {
        _sprite->setPosition(50, 50);
        _sprite->setOpacity(0);
        _sprite->removeFromParent();
    });
    EXPECT_EQ(_canvas->getSurface().getPixel(10, 21), texelColor(0, 0));
    EXPECT_EQ(_canvas->getSurface().getPixel(50, 51), CLEAR);
}

TEST_F(RenderTextureTest, EachPassStartsFromTheClearColour) {
    pass();
    _sprite->setPosition(40, 40);
    pass();
    EXPECT_EQ(_canvas->getSurface().getPixel(10, 21), CLEAR);
    EXPECT_EQ(_canvas->getSurface().getPixel(40, 41), texelColor(0, 0));
    EXPECT_FALSE(_canvas->isDrawing());
}

TEST_F(RenderTextureTest, SpriteShowsTheCanvasAndConvertsScreenPointsToCanvasPixels) {
    Sprite* shown = _canvas->getSprite();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(shown->getContentSize(), Size(128, 192));
    EXPECT_EQ(shown->getParent(), _canvas.get());
    // Placed for a 1080 x 1920 screen at scale 8: screen (28, 192) is canvas (0, 0).
    shown->setPosition(540, 960);
    shown->setScale(8);
    // The odd 3 and 1 screen pixels become fractions of a canvas pixel: 83 / 8 = 10.375 and 161 /
    // 8 = 20.125.
    Vec2 p = shown->convertToNodeSpace({28 + 8 * 10 + 3, 192 + 8 * 20 + 1});
    EXPECT_FLOAT_EQ(p.x, 10.375f);
    EXPECT_FLOAT_EQ(p.y, 20.125f);

    // Drawing the scene shows the canvas picture scaled up.
    pass();
    RefPtr<Node> scene(Node::create());
    scene->addChild(_canvas.get());
    Surface screen = render(scene.get(), 1080, 1920, {0, 0, 0, 255});
    // The far corner of the 8 x 8 block for canvas pixel (10, 21): 87 / 8 and 175 / 8 still round
    // down to 10 and 21.
    EXPECT_EQ(screen.getPixel(28 + 8 * 10 + 7, 192 + 8 * 21 + 7), texelColor(0, 0));
    EXPECT_EQ(screen.getPixel(28, 192), CLEAR);
    EXPECT_EQ(screen.getPixel(27, 192), Color4B(0, 0, 0, 255));
}

TEST_F(RenderTextureTest, SavesAPngOfTheCanvas) {
    pass();
    ASSERT_TRUE(_canvas->saveToFile(path("canvas.png")));
    Image image;
    ASSERT_TRUE(image.initWithFile(path("canvas.png")));
    EXPECT_EQ(image.getSurface(), _canvas->getSurface());
}

TEST_F(RenderTextureTest, MisuseIsLoggedAndHarmless) {
    LogCapture logs;
    _canvas->visitNode(_main.get());
    _canvas->end();
    EXPECT_TRUE(logs.contains("RenderTexture"));
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    // Both sides are positive here, but their product, 10,000,000,000 pixels, does not fit in 32
    // bits.
    EXPECT_EQ(RenderTexture::create(100000, 100000), nullptr);
}

} // namespace
} // namespace engine

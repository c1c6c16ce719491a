/*
 * Loads a plist sheet from disk into the shared frame cache and checks what comes back by name,
 * both with the PNG the sheet names and with a texture handed in by the caller. The fixture writes
 * an 8 x 4 image whose pixel colours are computed from their own coordinates, so a drawn pixel
 * tells which texel was sampled. Tests load the sheet themselves, look frames up, and in some
 * cases draw them or remove the sheet again.
 */
#include "engine/render/SpriteFrameCache.h"

#include "RenderAssets.h"
#include "RenderTestUtil.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// dot.png is stored upright at (1, 1). bar.png is marked rotated: its size is written as the
// upright 3 x 1, but in the image it takes one column and three rows, x = 4 and y = 0 to 2.
const char* const SHEET = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>dot.png</key><dict>
    <key>frame</key><string>{{1,1},{2,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{2,2}}</string>
    <key>sourceSize</key><string>{2,2}</string></dict>
  <key>bar.png</key><dict>
    <key>frame</key><string>{{4,0},{3,1}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{3,1}}</string>
    <key>sourceSize</key><string>{3,1}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string><key>size</key><string>{8,4}</string></dict>
</dict></plist>)";

class SpriteFrameCacheTest : public test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The image below must be called sheet.png, the sheet's textureFileName, because the load
        // without a texture argument finds it that way.
        writeText("sheet.plist", SHEET);
        Surface s(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                s.row(y)[x] = packPixel(test::texelColor(x, y));
        writePng("sheet.png", s);
    }
    // The cache is one shared instance, so the exact name lists expected below hold only when a
    // test starts with it empty.
    SpriteFrameCache& cache() { return SpriteFrameCache::getInstance(); }
};

TEST_F(SpriteFrameCacheTest, AddsTheFramesOfASheetWithItsPngTexture) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile(path("sheet.plist")));
    EXPECT_TRUE(cache().isSpriteFramesWithFileLoaded(path("sheet.plist")));
    SpriteFrame* dot = cache().getSpriteFrameByName("dot.png");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->getRect(), Rect(1, 1, 2, 2));
    EXPECT_EQ(dot->getTexture(), TextureCache::getInstance().getTextureForKey(path("sheet.png")));
    SpriteFrame* bar = cache().getSpriteFrameByName("bar.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isRotated());
    EXPECT_EQ(bar->getOriginalSize(), Size(3, 1));
    // The names come back in alphabetical order here, although the sheet lists dot.png first.
    EXPECT_EQ((std::vector<std::string>{"bar.png", "dot.png"}), cache().getSpriteFrameNames());
}

TEST_F(SpriteFrameCacheTest, RotatedFrameDrawsUpright) {
    // bar.png is 3 x 1 stored turned: texels (4, 0), (4, 1), (4, 2) from the picture's left to right.
    ASSERT_TRUE(cache().addSpriteFramesWithFile(path("sheet.plist")));
    RefPtr<Node> root(Node::create());
    root->setPosition(0.5f, 0.5f);
    Sprite* s = Sprite::createWithSpriteFrameName("bar.png");
    ASSERT_NE(s, nullptr);
    s->setAnchorPoint({0, 0});
    root->addChild(s);
    Surface canvas = render(root.get(), 8, 8, test::BACKGROUND);
    for (int u = 0; u < 3; ++u)
        EXPECT_EQ(canvas.getPixel(u, 0), test::texelColor(4, u)) << u;
    // If the frame were drawn without being turned back, it would stand one wide and three high
    // and cover this pixel.
    EXPECT_EQ(canvas.getPixel(0, 1), test::BACKGROUND);
}

TEST_F(SpriteFrameCacheTest, WithAGivenTextureAndRemovalBySheet) {
    RefPtr<Texture2D> other = test::makeTexture(8, 4);
    ASSERT_TRUE(cache().addSpriteFramesWithFile(path("sheet.plist"), other.get()));
    EXPECT_EQ(cache().getSpriteFrameByName("dot.png")->getTexture(), other.get());
    // The reference is taken before the removal, so the frame can still be read after the cache
    // has let go of it.
    RefPtr<SpriteFrame> kept(cache().getSpriteFrameByName("dot.png"));
    cache().removeSpriteFramesFromFile(path("sheet.plist"));
    // Capture starts after the load and the removal, so the "dot.png" line can only come from the
    // failed lookup.
    LogCapture logs;
    EXPECT_EQ(cache().getSpriteFrameByName("dot.png"), nullptr);
    EXPECT_TRUE(logs.contains("dot.png"));
    EXPECT_EQ(kept->getRect(), Rect(1, 1, 2, 2)) << "frames in use outlive the cache entry";
}

TEST_F(SpriteFrameCacheTest, FailuresAreReportedNotThrown) {
    writeText("bad.plist", "<plist><dict>");
    writeText("far.plist", R"(<plist><dict><key>frames</key><dict><key>far.png</key><dict>
        <key>frame</key><string>{{100,100},{4,4}}</string></dict></dict></dict></plist>)");
    LogCapture logs;
    EXPECT_FALSE(cache().addSpriteFramesWithFile(path("missing.plist"), path("sheet.png")));
    EXPECT_FALSE(cache().addSpriteFramesWithFile(path("bad.plist"), path("sheet.png")));
    EXPECT_FALSE(cache().addSpriteFramesWithFile(path("sheet.plist"), path("missing.png")));
    EXPECT_FALSE(cache().addSpriteFramesWithFile(path("sheet.plist"), static_cast<Texture2D*>(nullptr)));
    // This has to come before far.plist is loaded, because that load succeeds and adds a frame.
    EXPECT_TRUE(cache().getSpriteFrameNames().empty());
    // A frame outside its texture is kept (drawing clamps) but reported.
    EXPECT_TRUE(cache().addSpriteFramesWithFile(path("far.plist"), path("sheet.png")));
    EXPECT_TRUE(logs.contains("outside its texture"));
}

} // namespace
} // namespace engine

/*
 * Presents render queues to a HeadlessView and compares its screenshots with what the rasteriser
 * draws from the same queue. present() keeps the frame and screenshot() turns it into pixels
 * later, so the tests also cover what happens in between: textures let go by their owners, a
 * changed frame size, a frame with no area. The view may take a faster path for a centred canvas,
 * and the comparison holds that path to the same pixels.
 */
#include "platform/headless/HeadlessView.h"

#include "PlatformTestSupport.h"

#include "engine/render/Rasterizer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using test::patternTexture;
using test::wholeTextureQuad;

// Differs from the texels of the small pattern below, so a pixel equal to it means nothing was
// drawn there.
const engine::Color4B CLEAR{32, 41, 83, 255};

// The reference image: the background is filled in first, then the queue is drawn over it.
engine::Surface rasterised(const engine::RenderQueue& q, int w, int h) {
    engine::Surface s(w, h, CLEAR);
    engine::Rasterizer().draw(q, s);
    return s;
}

TEST(HeadlessView, ScreenshotHasTheFrameSize) {
    HeadlessView view("test", {400, 800});
    // Taken before any present(): the screenshot already has the frame's size.
    engine::Surface before = view.screenshot();
    EXPECT_EQ(before.getWidth(), 400);
    EXPECT_EQ(before.getHeight(), 800);

    view.setFrameSize(333, 517);
    auto t = patternTexture(128, 192);
    engine::RenderQueue q;
    q.addQuad(wholeTextureQuad(t.get(), 38, 66, 2, 2));
    view.present(q, CLEAR);
    engine::Surface after = view.screenshot();
    EXPECT_EQ(after.getWidth(), 333);
    EXPECT_EQ(after.getHeight(), 517);
    EXPECT_EQ(view.getPresentedFrames(), 1u);
}

TEST(HeadlessView, ZeroSizeFrameGivesAnEmptyScreenshot) {
    HeadlessView view("test", {0, 0});
    auto t = patternTexture(128, 192);
    engine::RenderQueue q;
    q.addQuad(wholeTextureQuad(t.get(), 0, 0, 1, 1));
    view.present(q, CLEAR);
    engine::Surface s = view.screenshot();
    EXPECT_EQ(s.getWidth(), 0);
    EXPECT_EQ(s.getHeight(), 0);
}

// The kept frame holds its textures: a canvas replaced after presenting still shows.
TEST(HeadlessView, KeptFrameOutlivesItsNodesTextures) {
    HeadlessView view("test", {10, 10});
    {
        auto t = patternTexture(2, 2);
        engine::RenderQueue q;
        q.addQuad(wholeTextureQuad(t.get(), 0, 0, 1, 1));
        view.present(q, CLEAR);
    }
    // The texture handle and the queue are gone by now. Draining the pool drops references still
    // pending there, so what is left is the view's own hold on the texture.
    engine::AutoreleasePool::getInstance().drain();
    engine::Surface s = view.screenshot();
    EXPECT_NE(s.getPixel(0, 0), CLEAR);
    // Outside the 2 by 2 quad, so the background must show.
    EXPECT_EQ(s.getPixel(5, 5), CLEAR);
}

// Whichever way a frame is drawn (block copy of a centred canvas, or the rasteriser), the pixels are
// those of the rasteriser.
TEST(HeadlessView, ScreenshotMatchesTheRasteriser) {
    auto canvas = patternTexture(128, 192);
    auto small = patternTexture(5, 3);
    struct Case {
        const char* what;
        int width, height;
        std::vector<engine::QuadCommand> quads;
    };
    engine::QuadCommand tinted = wholeTextureQuad(small.get(), 7, 9, 2, 3);
    tinted.setColor({200, 100, 50, 128});
    // The origins are worked out from the frame. At scale 3 the canvas is 384 by 576, so a 400 by
    // 800 frame leaves 16 and 224, halved to 8 and 112. With 401 by 583 the rests are 17 and 7,
    // and the smaller half, 8 and 3, goes to the left and bottom. At scale 2 the canvas is 256 by
    // 384, so a 200 by 300 frame cuts 28 and 42 from either side.
    const Case cases[] = {
        {"centred canvas, even margins", 400, 800, {wholeTextureQuad(canvas.get(), 8, 112, 3, 3)}},
        {"centred canvas, odd margins", 401, 583, {wholeTextureQuad(canvas.get(), 8, 3, 3, 3)}},
        {"canvas off centre", 400, 800, {wholeTextureQuad(canvas.get(), 0, 0, 3, 3)}},
        {"canvas larger than the frame", 200, 300, {wholeTextureQuad(canvas.get(), -28, -42, 2, 2)}},
        {"two quads", 64, 64, {wholeTextureQuad(small.get(), 1, 1, 1, 1), tinted}},
        {"mirrored", 64, 64, {wholeTextureQuad(small.get(), 20, 10, -3, 2)}},
    };
    for (const Case& c : cases) {
        engine::RenderQueue q;
        for (const engine::QuadCommand& quad : c.quads)
            q.addQuad(quad);
        HeadlessView view("test", {float(c.width), float(c.height)});
        view.present(q, CLEAR);
        // Compares whole surfaces, so a single differing pixel or a different size fails the case.
        EXPECT_TRUE(view.screenshot() == rasterised(q, c.width, c.height)) << c.what;
    }
}

} // namespace
} // namespace platform

/*
 * Checks which render queues count as one canvas, meaning a whole texture drawn upright at a
 * whole-number scale, and where canvas pixels land on the frame. soleCanvasOf and
 * canvasPlacementOf are strict, since their answer permits a plain block copy. findCanvasQuad and
 * canvasPixelToFrame serve aiming and also accept fractional scales. The quads come from the
 * shared helper wholeTextureQuad and are then altered where a case needs it.
 */
#include "platform/CanvasPlacement.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using test::patternTexture;
using test::wholeTextureQuad;

TEST(CanvasPlacement, WholeTextureAtWholeScaleIsACanvas) {
    auto t = patternTexture(128, 192);
    engine::RenderQueue q;
    q.addQuad(wholeTextureQuad(t.get(), 8, 16, 3, 3));
    std::optional<CanvasPlacement> p = soleCanvasOf(q);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->texture, t.get());
    EXPECT_EQ(p->scale, 3);
    EXPECT_EQ(p->left, 8);
    EXPECT_EQ(p->bottom, 16);
    // Width and height are in texels, not frame pixels: 128 by 192 here, although the canvas
    // covers 384 by 576 on the frame.
    EXPECT_EQ(p->width, 128);
    EXPECT_EQ(p->height, 192);
}

// Anything a block copy would draw differently from the rasteriser is not a canvas.
TEST(CanvasPlacement, OtherQuadsAreNotCanvases) {
    auto t = patternTexture(16, 8);
    struct Case {
        const char* what;
        std::function<void(engine::QuadCommand&)> change;
    };
    // Each change is applied to an untinted quad at (4, 4) with scale 2, so "unequal scales" only
    // has to set d to 3.
    const Case cases[] = {
        {"fractional scale", [](engine::QuadCommand& q) { q.transform.a = q.transform.d = 2.5f; }},
        {"scale below one", [](engine::QuadCommand& q) { q.transform.a = q.transform.d = 0; }},
        {"unequal scales", [](engine::QuadCommand& q) { q.transform.d = 3; }},
        {"mirrored", [](engine::QuadCommand& q) { q.transform.a = q.transform.d = -2; }},
        {"upside down", [](engine::QuadCommand& q) { q.transform.d = -2; }},
        {"rotated transform", [](engine::QuadCommand& q) { q.transform.b = 1; }},
        {"fractional position", [](engine::QuadCommand& q) { q.transform.tx = 0.5f; }},
        {"part of the texture", [](engine::QuadCommand& q) { q.source.size.width = 8; }},
        {"offset source", [](engine::QuadCommand& q) { q.source.origin.y = 1; }},
        {"rotated texels", [](engine::QuadCommand& q) { q.rotated = true; }},
        {"tinted",
         [](engine::QuadCommand& q) {
             // One tinted corner out of the four is enough to refuse the quad.
             q.colors[2] = {255, 0, 255, 255};
         }},
        {"faded",
         [](engine::QuadCommand& q) {
             q.setColor({255, 255, 255, 128});
         }},
        {"clipped",
         [](engine::QuadCommand& q) {
             q.clip = {0, 0, 10, 10};
         }},
        {"no texture", [](engine::QuadCommand& q) { q.texture.reset(); }},
    };
    for (const Case& c : cases) {
        // Built anew per case, so changes do not pile up and a refusal comes from the one change
        // named.
        engine::QuadCommand quad = wholeTextureQuad(t.get(), 4, 4, 2, 2);
        c.change(quad);
        EXPECT_FALSE(canvasPlacementOf(quad)) << c.what;
    }
    // Either quad alone would be a canvas. Two of them, even identical ones, are not, and neither
    // is an empty queue.
    engine::RenderQueue two;
    two.addQuad(wholeTextureQuad(t.get(), 0, 0, 1, 1));
    two.addQuad(wholeTextureQuad(t.get(), 0, 0, 1, 1));
    EXPECT_FALSE(soleCanvasOf(two));
    EXPECT_FALSE(soleCanvasOf(engine::RenderQueue{}));
}

TEST(CanvasPlacement, FindsTheNamedCanvasAmongOtherQuads) {
    auto canvas = patternTexture(128, 192);
    auto other = patternTexture(4, 4);
    engine::RenderQueue q;
    q.addQuad(wholeTextureQuad(other.get(), 0, 0, 1, 1));
    // The canvas sits between two other quads, so a search that simply took the first or the last
    // one would fail.
    q.addQuad(wholeTextureQuad(canvas.get(), 10, 20, 2, 2));
    q.addQuad(wholeTextureQuad(other.get(), 5, 5, 1, 1));
    const engine::QuadCommand* found = findCanvasQuad(q, canvas.get());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->texture.get(), canvas.get());
    // Unnamed, a frame of several quads has no canvas to guess.
    EXPECT_EQ(findCanvasQuad(q, nullptr), nullptr);
    engine::RenderQueue alone;
    // canvasPlacementOf refuses a scale of 2.5, but a lone quad is still found here without being
    // named.
    alone.addQuad(wholeTextureQuad(canvas.get(), 10, 20, 2.5f, 2.5f));
    EXPECT_NE(findCanvasQuad(alone, nullptr), nullptr) << "any scale will do for aiming";
}

// Canvas pixel (x, y) is aimed at the centre of its block on the frame.
TEST(CanvasPlacement, CanvasPixelsMapToTheCentresOfTheirBlocks) {
    auto t = patternTexture(128, 192);
    struct Case {
        float scale, left, bottom, x, y, frameX, frameY;
    };
    // The expected value is origin + (pixel + 0.5) * scale. At scale 3 from left 8, pixel 0 covers
    // 8 to 11 and its centre is 9.5; at scale 5 from 40, pixel 10 gives 40 + 10.5 * 5 = 92.5. Rows
    // count up from the bottom, so y = 0 is the lowest one.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0.5f, 0.5f},
        {3, 8, 16, 0, 0, 9.5f, 17.5f},
        {3, 8, 16, 127, 191, 8 + 127 * 3 + 1.5f, 16 + 191 * 3 + 1.5f},
        {5, 40, 160, 10, 20, 40 + 52.5f, 160 + 102.5f},
        {2.5f, 0, 0, 2, 0, 6.25f, 1.25f},
    };
    for (const Case& c : cases) {
        engine::QuadCommand q = wholeTextureQuad(t.get(), c.left, c.bottom, c.scale, c.scale);
        engine::Vec2 at = canvasPixelToFrame(q, c.x, c.y);
        EXPECT_FLOAT_EQ(at.x, c.frameX) << c.scale << " " << c.x;
        EXPECT_FLOAT_EQ(at.y, c.frameY) << c.scale << " " << c.y;
    }
}

} // namespace
} // namespace platform

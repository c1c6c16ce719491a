/*
 * Draws render queues through SdlPresenter into a memory surface and compares the pixels with
 * those renderFrame gives for the same queue. The comparison is exact, so a rounding difference of
 * one step in one channel fails. The presenter has a canvas path besides its general one, and the
 * tests check both the picture and which path was taken. SoftwareTarget owns the surface and
 * renderer, and must outlive the presenter that draws with them.
 */
#include "platform/sdl/SdlPresenter.h"

#include "PlatformTestSupport.h"

#include "platform/headless/HeadlessView.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform {
namespace {

using test::patternTexture;
using test::wholeTextureQuad;

// Red, green and blue all differ, so channels in the wrong order would show up in a comparison.
const engine::Color4B CLEAR{32, 41, 83, 255};

// SDL's software renderer drawing into a memory surface: the presenter's real code path, no display.
class SoftwareTarget {
  public:
    // Either step can fail and leave a null pointer, so callers check renderer() before drawing.
    // RGBA32 keeps the bytes in the order R, G, B, A on every machine, which lets pixels() copy
    // them unchanged.
    SoftwareTarget(int w, int h) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    }
    ~SoftwareTarget() {
        // The renderer draws into the surface, so it has to go first.
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_surface) SDL_FreeSurface(_surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    SDL_Renderer* renderer() const { return _renderer; }
    engine::Surface pixels() const {
        // Copied row by row because SDL may pad its rows: pitch is the distance between rows in
        // bytes and can be more than width * 4.
        engine::Surface out(_surface->w, _surface->h);
        for (int row = 0; row < _surface->h; ++row)
            std::memcpy(out.row(row), static_cast<const uint8_t*>(_surface->pixels) + row * _surface->pitch,
                        size_t(_surface->w) * 4);
        return out;
    }
    // Writes to the surface directly, without the renderer, so a test can tell later whether
    // anything was drawn over it.
    void fill(engine::Color4B c) {
        SDL_FillRect(_surface, nullptr, SDL_MapRGBA(_surface->format, c.r, c.g, c.b, c.a));
    }

  private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

// The window shows exactly what a headless screenshot shows, canvas path or not.
TEST(SdlPresenter, DrawsWhatTheHeadlessViewDraws) {
    auto canvas = patternTexture(128, 192);
    auto small = patternTexture(5, 3);
    struct Case {
        const char* what;
        int width, height;
        std::vector<engine::QuadCommand> quads;
        bool canvasPath;
    };
    // The last value is the path expected: one canvas at a whole-number scale takes the canvas
    // path, even when the frame cuts it; a fractional scale, several quads or no quads do not.
    // Centring explains the offsets: 128 * 3 = 384 in a width of 400 leaves (400 - 384) / 2 = 8,
    // and 256 in 200 gives -28.
    const Case cases[] = {
        {"centred canvas", 400, 800, {wholeTextureQuad(canvas.get(), 8, 112, 3, 3)}, true},
        {"canvas in a corner", 300, 500, {wholeTextureQuad(canvas.get(), 0, 0, 2, 2)}, true},
        {"canvas cut by the frame", 200, 300, {wholeTextureQuad(canvas.get(), -28, -42, 2, 2)}, true},
        {"canvas at scale 1", 128, 192, {wholeTextureQuad(canvas.get(), 0, 0, 1, 1)}, true},
        {"canvas at a fractional scale", 400, 600, {wholeTextureQuad(canvas.get(), 3, 5, 2.5f, 2.5f)}, false},
        {"several quads",
         64,
         48,
         {wholeTextureQuad(small.get(), 1, 1, 1, 1), wholeTextureQuad(small.get(), 30, 20, -4, 2)},
         false},
        {"empty frame", 32, 32, {}, false},
    };
    for (const Case& c : cases) {
        SoftwareTarget target(c.width, c.height);
        ASSERT_NE(target.renderer(), nullptr) << SDL_GetError();
        engine::RenderQueue q;
        for (const engine::QuadCommand& quad : c.quads)
            q.addQuad(quad);
        SdlPresenter presenter(target.renderer());
        ASSERT_TRUE(presenter.draw(q, CLEAR, c.width, c.height)) << c.what;
        EXPECT_EQ(presenter.lastFrameWasCanvas(), c.canvasPath) << c.what;
        EXPECT_TRUE(target.pixels() == renderFrame(q, CLEAR, c.width, c.height)) << c.what;
    }
}

TEST(SdlPresenter, TransparentCanvasPixelsShowTheClearColour) {
    engine::Surface texels(128, 192, {0, 0, 0, 0});
    texels.setPixel(3, 4, {255, 0, 0, 255});
    engine::RefPtr<engine::Texture2D> canvas(engine::Texture2D::create(std::move(texels)));
    // The RefPtr must hold the texture before the pool is drained, or nothing would keep it alive.
    engine::AutoreleasePool::getInstance().drain();
    SoftwareTarget target(256, 384);
    engine::RenderQueue q;
    q.addQuad(wholeTextureQuad(canvas.get(), 0, 0, 2, 2));
    SdlPresenter presenter(target.renderer());
    ASSERT_TRUE(presenter.draw(q, CLEAR, 256, 384));
    engine::Surface shown = target.pixels();
    EXPECT_EQ(shown.getPixel(0, 0), CLEAR);
    // At scale 2 the texel (3, 4) covers x 6 to 7 and y 8 to 9. Both corners are checked, then x =
    // 8, which belongs to the next, transparent texel.
    EXPECT_EQ(shown.getPixel(6, 8), engine::Color4B(255, 0, 0, 255));
    EXPECT_EQ(shown.getPixel(7, 9), engine::Color4B(255, 0, 0, 255));
    EXPECT_EQ(shown.getPixel(8, 9), CLEAR);
}

// A minimised window has no pixels: nothing is drawn and nothing is divided by its size.
TEST(SdlPresenter, ZeroSizeOutputDrawsNothing) {
    auto canvas = patternTexture(128, 192);
    SoftwareTarget target(16, 16);
    // This colour differs from CLEAR, so finding it afterwards shows that the surface was not even
    // cleared.
    target.fill({1, 2, 3, 255});
    engine::RenderQueue q;
    q.addQuad(wholeTextureQuad(canvas.get(), 0, 0, 1, 1));
    SdlPresenter presenter(target.renderer());
    EXPECT_FALSE(presenter.draw(q, CLEAR, 0, 0));
    // One side of zero is enough to refuse the frame.
    EXPECT_FALSE(presenter.draw(q, CLEAR, 16, 0));
    EXPECT_EQ(target.pixels().getPixel(0, 0), engine::Color4B(1, 2, 3, 255));
}

} // namespace
} // namespace platform

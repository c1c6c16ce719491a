#pragma once

#include "engine/render/AnimationCache.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/Image.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace engine::test {

// Every render cache emptied, files written to a fresh temporary directory.
class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        resetCaches();
        _dir = std::filesystem::temp_directory_path() /
               ("quarn-render-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        resetCaches();
        std::filesystem::remove_all(_dir);
    }

    static void resetCaches() {
        SpriteFrameCache::getInstance().reset();
        FontAtlasCache::getInstance().reset();
        AnimationCache::getInstance().reset();
        TextureCache::getInstance().reset();
    }

  public:
    std::string path(const std::string& name) const { return (_dir / name).string(); }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    void writePng(const std::string& name, const Surface& s) const {
        ASSERT_TRUE(Image::savePng(s, path(name)));
    }

  protected:
    // Draws a tree the way the canvas is drawn: the node's parent at the origin.
    static Surface render(Node* root, int w, int h, Color4B background) {
        RenderQueue queue;
        root->visit(queue, AffineTransform::identity());
        Surface s(w, h, background);
        Rasterizer().draw(queue, s);
        return s;
    }

    std::filesystem::path _dir;
};

// A test font: 4 x 5 glyphs "A".."Z", "a".."z" and a few more, each drawn in its own colour, advance 5,
// line height 7. Space advances 2 and has no picture. Glyph k sits at page (k % 12 * 5, k / 12 * 6).
struct TestFont {
    static constexpr int GLYPH_W = 4, GLYPH_H = 5, ADVANCE = 5, LINE_HEIGHT = 7, SPACE_ADVANCE = 2;
    static constexpr int Y_OFFSET = 1;

    static std::u32string letters() {
        return U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\u00e9\u20ac\U0001F600";
    }
    static Color4B glyphColor(int k) {
        return {uint8_t(40 + k * 3), uint8_t(200 - k * 2), uint8_t(k * 4), 255};
    }
    static int indexOf(char32_t c) { return int(letters().find(c)); }

    // Writes NAME.fnt and NAME_0.png (the page can be left out to test a missing page).
    static void write(const RenderFixture& fx, const std::string& name, bool withPage = true);
};

} // namespace engine::test

/*
 * Builds a bitmap font description as text and, when asked, its page image, placing both from the
 * same glyph index so that they agree.
 */
#include "RenderAssets.h"

namespace engine::test {

void TestFont::write(const RenderFixture& fx, const std::string& name, bool withPage) {
    std::string fnt = "info face=\"Test\" size=5\ncommon lineHeight=" + std::to_string(LINE_HEIGHT) +
                      " base=6 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"" + name + "_0.png\"\n";
    Surface page(64, 64, {0, 0, 0, 0});
    const std::u32string all = letters();
    for (int k = 0; k < int(all.size()); ++k) {
        // Twelve cells to a row, each one texel wider and taller than its glyph, so neighbours
        // never touch: glyph 13 goes to (5, 6) and the last, 54, to (30, 24).
        const int x = k % 12 * 5, y = k / 12 * 6;
        fnt += "char id=" + std::to_string(uint32_t(all[size_t(k)])) + " x=" + std::to_string(x) +
               " y=" + std::to_string(y) + " width=4 height=5 xoffset=0 yoffset=" + std::to_string(Y_OFFSET) +
               " xadvance=" + std::to_string(ADVANCE) + " page=0 chnl=15\n";
        for (int v = 0; v < GLYPH_H; ++v)
            for (int u = 0; u < GLYPH_W; ++u)
                page.row(y + v)[x + u] = packPixel(glyphColor(k));
    }
    fnt += "char id=32 x=0 y=60 width=0 height=0 xoffset=0 yoffset=0 xadvance=2 page=0 chnl=15\n";
    fx.writeText(name + ".fnt", fnt);
    if (withPage) fx.writePng(name + "_0.png", page);
}

} // namespace engine::test

/*
 * Tests the parser that turns the text form of a BMFont description into a BMFontData. One sample
 * font feeds both the field-by-field test and the random-damage test, while the others build small
 * texts around a single feature. Together they pin two levels of failure: a bad line costs only
 * itself and a log line, whereas a missing or unusable common line fails the whole parse and
 * leaves the output as it was. A fresh LogCapture for each case ties a log line to the input that
 * caused it.
 */
#include "engine/render/BMFontParser.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace engine {
namespace {

// The line for glyph 65 pads its fields with runs of spaces and the other glyph lines use single
// ones, so both must parse. Glyph 8364 (U+20AC) has a negative xoffset, and glyph 32 is an empty
// box that still advances by 3.
const char* const FONT =
    R"(info face="Quarn Pixel" size=8 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1
common lineHeight=9 base=7 scaleW=64 scaleH=32 pages=1 packed=0
page id=0 file="eu_0.png"
chars count=3
char id=65   x=1   y=2   width=5   height=7   xoffset=0   yoffset=1   xadvance=6   page=0  chnl=15
char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15
char id=8364 x=10 y=0 width=6 height=8 xoffset=-1 yoffset=0 xadvance=7 page=0 chnl=15
kernings count=1
kerning first=65 second=86 amount=-1
)";

TEST(BMFontParse, ReadsCommonPagesGlyphsAndKernings) {
    BMFontData font;
    ASSERT_TRUE(BMFontParser::parse(FONT, font));
    EXPECT_EQ(font.lineHeight, 9);
    EXPECT_EQ(font.base, 7);
    EXPECT_EQ(font.scaleW, 64);
    EXPECT_EQ(font.scaleH, 32);
    EXPECT_EQ(font.pages, 1);
    ASSERT_EQ(font.pageFiles.size(), 1u);
    EXPECT_EQ(font.pageFiles[0], "eu_0.png");
    ASSERT_EQ(font.glyphs.count(U'A'), 1u);
    const BMFontGlyph& a = font.glyphs.at(U'A');
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(a.width, 5);
    EXPECT_EQ(a.height, 7);
    EXPECT_EQ(a.yOffset, 1);
    EXPECT_EQ(a.xAdvance, 6);
    EXPECT_EQ(font.glyphs.at(U'€').xOffset, -1);
    EXPECT_EQ(font.glyphs.at(U' ').xAdvance, 3);
    EXPECT_EQ(font.kerning(U'A', U'V'), -1);
    // Kerning pairs are ordered: the font lists 65 then 86, so the reverse pair has no entry and
    // gives 0.
    EXPECT_EQ(font.kerning(U'V', U'A'), 0);
}

TEST(BMFontParse, WindowsLineEndsAndMissingTrailingNewline) {
    // The quoted page name holds a space, so values cannot simply be split at blanks, and the \r
    // before each \n must not stick to the last field.
    std::string text =
        "common lineHeight=4 base=3 scaleW=8 scaleH=8 pages=1\r\npage id=0 file=\"a b_0.png\"\r\n"
        "char id=66 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0";
    BMFontData font;
    ASSERT_TRUE(BMFontParser::parse(text, font));
    EXPECT_EQ(font.pageFiles.at(0), "a b_0.png");
    EXPECT_EQ(font.glyphs.at(U'B').xAdvance, 3);
}

TEST(BMFontParse, MalformedLinesAreSkippedOthersKept) {
    struct Case {
        const char* line;
    };
    const Case bad[] = {
        {"char id=abc x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0"},
        {"char x=0 y=0 width=1 height=1"},
        {"char id=67 x=0 y=0 width=-3 height=1 xoffset=0 yoffset=0 xadvance=1 page=0"},
        {"char id=68 x=1.5 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0"},
        {"char id=1114112 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0"},
        {"char id=69 x=99999999999 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0"},
        {"kerning first=65 second= amount=2"},
        {"page id=9999 file=\"x.png\""},
        {"page id=0"},
    };
    for (const Case& c : bad) {
        // The bad line sits between a good common line and a good glyph 70 (F), so finding exactly
        // that glyph shows that parsing went on past the bad one.
        std::string text = std::string("common lineHeight=4 base=3 scaleW=8 scaleH=8 pages=1\n") + c.line +
                           "\nchar id=70 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=2 page=0\n";
        BMFontData font;
        LogCapture logs;
        ASSERT_TRUE(BMFontParser::parse(text, font)) << c.line;
        EXPECT_TRUE(logs.contains("BMFont: bad")) << c.line;
        EXPECT_EQ(font.glyphs.size(), 1u) << c.line;
        EXPECT_EQ(font.glyphs.at(U'F').xAdvance, 2) << c.line;
        EXPECT_TRUE(font.kernings.empty()) << c.line;
    }
}

TEST(BMFontParse, FailsWithoutAUsableCommonLine) {
    const char* const cases[] = {
        "",
        "info face=\"x\"\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0",
        "common lineHeight=0 base=0 scaleW=8 scaleH=8 pages=1",
        "common base=3 scaleW=8 scaleH=8",
        "common lineHeight=x base=3",
    };
    for (const char* text : cases) {
        BMFontData font;
        // A marker value that none of the texts contains, so any write to the output before the
        // failure would show.
        font.lineHeight = 42;
        LogCapture logs;
        EXPECT_FALSE(BMFontParser::parse(text, font)) << text;
        EXPECT_EQ(font.lineHeight, 42) << "left unchanged: " << text;
    }
}

TEST(BMFontParse, ArbitraryBytesNeverCrash) {
    std::mt19937 rng(99);
    std::string base = FONT;
    for (int n = 0; n < 300; ++n) {
        std::string text = base;
        for (int k = 0; k < 10; ++k)
            text[rng() % text.size()] = char(rng());
        // Cuts the text to a length from 0 to size - 1, so it can end inside a number or a quoted
        // name.
        text.resize(rng() % text.size());
        BMFontData font;
        LogCapture logs;
        // The result is ignored because the damage may or may not spare the common line; what must
        // hold either way is that the glyphs kept are in range.
        BMFontParser::parse(text, font);
        for (const auto& [id, g] : font.glyphs) {
            EXPECT_GE(g.width, 0);
            EXPECT_GE(g.height, 0);
            EXPECT_LE(id, char32_t(0x10FFFF));
        }
    }
}

} // namespace
} // namespace engine

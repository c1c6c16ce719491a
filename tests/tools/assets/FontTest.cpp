/*
 * Tests the bitmap font from drawn glyphs to the packed page and its text descriptor, then holds
 * the shipped font against the shipped texts. Build runs parsing, loading and page layout in that
 * order and stops at the first failure, leaving its message in error. The shipped test reads the
 * real assets, so a new text with an undrawn character fails here without any change to the code.
 */
#include "tools/assets/lib/BitmapFont.h"
#include "tools/assets/lib/LocTable.h"
#include "tools/assets/lib/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace assets {
namespace {

Palette Base() {
    Palette p;
    p.Set('.', {});
    p.Set('#', {255, 255, 255, 255});
    return p;
}

bool Build(const std::string& text, BitmapFont* font, std::string* error) {
    PixelDoc doc;
    return ParsePixelArt(text, "f.txt", Base(), &doc, error) && font->Load(doc, error) &&
           font->BuildPage(64, error);
}

const char* HEADER = "font t lineHeight=4 base=3 cell=5 spacing=1\n";

TEST(BitmapFont, TrimsRowsAndComputesAdvances) {
    BitmapFont font;
    std::string error;
    ASSERT_TRUE(Build(std::string(HEADER) + "glyph A\n...\n.#.\n#.#\n...\n...\n\nglyph U+00E9 advance=7\n"
                                            "..\n.#\n..\n#.\n..\n\nglyph U+0020 advance=2\n",
                      &font, &error))
        << error;
    const Glyph* a = font.Find('A');
    ASSERT_NE(a, nullptr);
    // One blank row above the ink becomes the offset, and the blank rows below are dropped,
    // leaving 2 of 5. The advance is the width 3 plus the spacing 1.
    EXPECT_EQ(a->yoffset, 1);
    EXPECT_EQ(a->bitmap.Height(), 2);
    EXPECT_EQ(a->bitmap.Width(), 3);
    EXPECT_EQ(a->advance, 4);
    ASSERT_NE(font.Find(0xE9), nullptr);
    // An advance given in the header line wins over the computed one, which would be 2 + 1 = 3.
    EXPECT_EQ(font.Find(0xE9)->advance, 7);
    // Ink in rows 1 and 3 keeps the blank row between them, so the height is 3.
    EXPECT_EQ(font.Find(0xE9)->bitmap.Height(), 3);
    // A glyph without rows is allowed: it has an advance and no pixels.
    EXPECT_TRUE(font.Find(' ')->bitmap.Empty());

    const std::string fnt = font.Descriptor("t_0.png");
    EXPECT_NE(fnt.find("common lineHeight=4 base=3 scaleW=64"), std::string::npos);
    EXPECT_NE(fnt.find("page id=0 file=\"t_0.png\""), std::string::npos);
    EXPECT_NE(fnt.find("chars count=3"), std::string::npos);
    EXPECT_NE(fnt.find("char id=65 x="), std::string::npos);
    EXPECT_NE(fnt.find("yoffset=1 xadvance=4 page=0 chnl=15"), std::string::npos);
    // The glyph's pixels are on the page where the descriptor says.
    EXPECT_EQ(font.Page().At(a->pageX + 1, a->pageY).a, 255);
    // The trimmed rows are .#. and #.#, so ink lies at (1, 0) and (0, 1) from the glyph's corner.
    EXPECT_EQ(font.Page().At(a->pageX, a->pageY + 1).a, 255);
}

TEST(BitmapFont, ErrorsNameTheLine) {
    BitmapFont font;
    std::string error;
    EXPECT_FALSE(Build(std::string(HEADER) + "glyph A\n#\n#\n", &font, &error));
    EXPECT_EQ(error, "f.txt:2: glyph A has 2 rows, the font cell has 5");
    // A new font for each attempt, so glyphs from an earlier one cannot cause the error.
    BitmapFont again;
    EXPECT_FALSE(Build(std::string(HEADER) + "glyph AB\n#\n#\n#\n#\n#\n", &again, &error));
    EXPECT_EQ(error, "f.txt:2: 'AB' is not one character or U+XXXX");
    BitmapFont twice;
    EXPECT_FALSE(
        Build(std::string(HEADER) + "glyph U+0020 advance=2\n\nglyph U+0020 advance=3\n", &twice, &error));
    EXPECT_EQ(error, "f.txt:4: U+0020 is already defined at line 2");
}

// The shipped font draws every character of every shipped text.
TEST(ShippedData, FontCoversEveryCharacterOfTheTexts) {
    // Without the variable the paths start at the working directory, which then has to be the
    // source root.
    const char* root = std::getenv("QUARN_SOURCE_DIR");
    const std::string dir = root ? root : ".";
    Palette palette;
    std::string error, csv;
    ASSERT_TRUE(LoadPalette(dir + "/assets/palette.txt", &palette, &error)) << error;
    PixelDoc doc;
    ASSERT_TRUE(LoadPixelArt(dir + "/assets/font/eu.txt", palette, &doc, &error)) << error;
    BitmapFont font;
    ASSERT_TRUE(font.Load(doc, &error)) << error;
    ASSERT_TRUE(ReadTextFile(dir + "/assets/loc/loc.csv", &csv, &error)) << error;
    LocTable table;
    std::vector<std::string> problems;
    table.Load(csv, "loc.csv", &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // An empty or truncated table would pass the loop below with little or nothing checked.
    ASSERT_GT(table.Entries().size(), 100u);
    // Columns 0 and 1 are the note and the id; the texts start at 2.
    for (const auto& [id, entry] : table.Entries())
        for (size_t column = 2; column < entry.cells.size(); ++column) {
            std::vector<uint32_t> cps;
            ASSERT_TRUE(DecodeUtf8(entry.cells[column], &cps)) << id;
            for (uint32_t c : cps) {
                // A line break inside a text is not drawn and needs no glyph.
                if (c != '\n') {
                    // EXPECT rather than ASSERT, so one run lists all the missing characters.
                    EXPECT_NE(font.Find(c), nullptr) << id << " uses " << CodePointName(c);
                }
            }
        }
    // The icon code points the texts' replacements produce.
    for (uint32_t icon : {0x80u, 0x82u, 0x89u, 0x8Au, 0x20CBu, 0x20CCu, 0x20D0u})
        EXPECT_NE(font.Find(icon), nullptr) << CodePointName(icon);
}

} // namespace
} // namespace assets

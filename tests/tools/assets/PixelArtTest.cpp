/*
 * Tests the pixel art parser: the blocks a good text yields, and the file and line named when a
 * bad one is refused. Parses start from Base, which knows just '.' and '#', so any other colour
 * has to be defined in the text itself.
 */
#include "tools/assets/lib/PixelArt.h"

#include <gtest/gtest.h>

namespace assets {
namespace {

Palette Base() {
    Palette p;
    p.Set('.', {});
    p.Set('#', {255, 255, 255, 255});
    return p;
}

TEST(PixelArt, ReadsBlocksWithLegendAndAttributes) {
    const std::string text = "; comment\n"
                             "color r ff0000\n"
                             "color h 00ff0080 half green\n"
                             "frame a.png size=2\n"
                             "#r\n"
                             ".h\n"
                             "\n"
                             "glyph U+0020 advance=3\n";
    PixelDoc doc;
    std::string error;
    ASSERT_TRUE(ParsePixelArt(text, "t.txt", Base(), &doc, &error)) << error;
    ASSERT_EQ(doc.blocks.size(), 2u);
    const PixelBlock& a = doc.blocks[0];
    EXPECT_EQ(a.kind, "frame");
    EXPECT_EQ(a.name, "a.png");
    EXPECT_EQ(a.line, 4);
    ASSERT_EQ(a.image.Width(), 2);
    ASSERT_EQ(a.image.Height(), 2);
    EXPECT_EQ(a.image.At(1, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(a.image.At(0, 1), (Rgba{}));
    // Eight hex digits carry alpha, and 80 is 128; six digits, as for r, mean 255. Words after the
    // digits are accepted.
    EXPECT_EQ(a.image.At(1, 1), (Rgba{0, 255, 0, 128}));
    int size = 0;
    EXPECT_TRUE(a.Attribute("size", &size));
    EXPECT_EQ(size, 2);
    // A header with no rows still makes a block, with an empty image.
    EXPECT_TRUE(doc.blocks[1].image.Empty());
}

TEST(PixelArt, FileColoursStayInTheirFile) {
    PixelDoc doc;
    std::string error;
    ASSERT_TRUE(ParsePixelArt("color r ff0000\nframe a.png\nr\n", "a.txt", Base(), &doc, &error));
    // The document that already took in a.txt is passed again, and r is still unknown in b.txt.
    EXPECT_FALSE(ParsePixelArt("frame b.png\nr\n", "b.txt", Base(), &doc, &error));
}

struct BadCase {
    const char* text;
    const char* message; // the whole error must start with this
};

class PixelArtErrors : public testing::TestWithParam<BadCase> {};

TEST_P(PixelArtErrors, NameTheFileAndLine) {
    PixelDoc doc;
    std::string error;
    EXPECT_FALSE(ParsePixelArt(GetParam().text, "sprites/x.txt", Base(), &doc, &error));
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind(GetParam().message, 0), 0u) << error;
}

// Columns count from 1, so the x in "#x" is at column 2. A blank line ends a block's rows, so rows
// after it are an error even at the same width.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelArtErrors,
    testing::Values(BadCase{"frame a.png\n##\n#x\n", "sprites/x.txt:3: unknown colour 'x' at column 2"},
                    BadCase{"frame a.png\n###\n##\n", "sprites/x.txt:3: row is 2 wide, but the first row"},
                    BadCase{"##\n", "sprites/x.txt:1: pixel row outside a block"},
                    BadCase{"frame a.png\n##\n\n##\n",
                            "sprites/x.txt:4: rows of 'frame a.png' are interrupted"},
                    BadCase{"color x 12345\n", "sprites/x.txt:1: expected 'color C RRGGBB'"},
                    BadCase{" frame\n", "sprites/x.txt:1: block header needs"},
                    BadCase{"frame a.png size\n", "sprites/x.txt:1: expected key=value, got 'size'"}));

} // namespace
} // namespace assets

/*
 * Writes a small data folder to disk and runs the data check over it, matching fragments of the
 * problems it returns. Build makes a sprite sheet with its plist, a font, a text table and the
 * manifest, so it has to run before Check. A test breaks something through the manifest it passes
 * to Build or by overwriting a file afterwards. SetUp and TearDown give it a directory of its own.
 */
#include "tools/assets/lib/DataCheck.h"
#include "tools/assets/lib/PixelArt.h"
#include "tools/assets/lib/PngFile.h"
#include "tools/assets/lib/SpriteSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace assets {
namespace {

// A small data folder and manifest, each test breaking one thing.
class DataCheckFixture : public testing::Test {
  protected:
    void SetUp() override {
        // The test's name in the path keeps tests of this fixture apart when they run at the same
        // time in separate processes.
        _dir = std::filesystem::temp_directory_path() /
               ("quarn_check_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that died before TearDown left behind; a path that does not exist is
        // no error.
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir / "fonts");
        std::filesystem::create_directories(_dir / "loc");
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    void Write(const std::string& name, const std::string& text) {
        std::string error;
        // A failed ASSERT returns from this helper alone, so the calling test goes on after
        // recording the failure.
        ASSERT_TRUE(WriteTextFile((_dir / name).string(), text, &error)) << error;
    }

    // The order matters: frames are added, then packed, and only then do the page and the plist
    // have positions to write.
    void Build(const std::string& sprites, const std::string& manifest) {
        Palette p;
        p.Set('.', {});
        p.Set('#', {255, 255, 255, 255});
        p.Set('r', {255, 0, 0, 255});
        PixelDoc doc;
        std::string error;
        ASSERT_TRUE(ParsePixelArt(sprites, "s.txt", p, &doc, &error)) << error;
        SpriteSheet sheet;
        ASSERT_TRUE(sheet.AddFrames(doc, &error) && sheet.Pack(32, &error)) << error;
        ASSERT_TRUE(WritePng((_dir / "1_0.png").string(), sheet.Page(), &error));
        Write("1_0.plist", sheet.Plist("1_0.png"));
        // A font with A, B and a space, 4 px advances.
        Write("fonts/eu.fnt",
              "info face=\"t\" size=8\ncommon lineHeight=8 base=7 scaleW=4 scaleH=4 pages=1\n"
              "page id=0 file=\"eu_0.png\"\nchars count=3\n"
              "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n"
              "char id=65 x=0 y=0 width=3 height=5 xoffset=0 yoffset=2 xadvance=4 page=0 chnl=15\n"
              "char id=66 x=0 y=0 width=3 height=5 xoffset=0 yoffset=2 xadvance=4 page=0 chnl=15\n");
        // The page is fully transparent and as large as scaleW and scaleH say. Text widths in
        // these tests come from the descriptor's advances, not from pixels.
        ASSERT_TRUE(WritePng((_dir / "fonts/eu_0.png").string(), Image(4, 4), &error));
        // The rows fill just en and fr, the two languages the manifests ask for, and use no
        // letters but A and B, which the font has.
        Write("loc/loc.csv",
              "n,id,en,fr,it,de,es,pt,ru,ja,zh,ko,nl,tr,no,da,pl,th\n,ab,AB,BA\n,long,AAAA,BB\n");
        Write("manifest.json", manifest);
    }

    std::vector<std::string> Check() { return CheckData((_dir / "manifest.json").string(), _dir.string()); }

    static bool Has(const std::vector<std::string>& problems, const std::string& fragment) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(fragment) != std::string::npos; });
    }

    std::filesystem::path _dir;
};

// Frame a.png is 2x2 and white, b has two frames numbered from 0000, and red.png is the one that
// is not white.
const char* SPRITES =
    "frame a.png\n##\n##\n\nframe b_0000.png\n#\n\nframe b_0001.png\n#\n\nframe red.png\nr\n";

// The frames text goes inside the braces of the frames object. The extra text follows the ids
// array inside texts, so it has to begin with a comma.
std::string Manifest(const std::string& frames, const std::string& extra = "") {
    return "{\"sheets\":[\"1_0\"],\"frames\":{" + frames +
           "},\"animations\":{\"b\":{\"frames\":2}},"
           "\"font\":{\"file\":\"fonts/eu.fnt\",\"glyphs\":[\"U+0041-U+0042\"]},"
           "\"texts\":{\"languages\":[\"en\",\"fr\"],\"ids\":[\"ab\"]" +
           extra + "},\"files\":[\"1_0.png\"]}";
}

TEST_F(DataCheckFixture, PassesWhenEverythingNamedIsThere) {
    Build(SPRITES, Manifest("\"a.png\":{\"size\":[2,2],\"white\":true}"));
    const auto problems = Check();
    // GoogleTest evaluates the streamed part only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(DataCheckFixture, ReportsEachKindOfGap) {
    // One manifest holds all the gaps, which also shows that the check goes on after the first
    // problem.
    Build(SPRITES, "{\"sheets\":[\"1_0\"],\"frames\":{\"a.png\":{\"size\":[3,2]},\"gone.png\":{},"
                   "\"red.png\":{\"white\":true}},"
                   "\"animations\":{\"b\":{\"frames\":6},\"zz\":{\"frames\":2}},"
                   "\"font\":{\"file\":\"fonts/eu.fnt\",\"glyphs\":[\"U+0041-U+0043\"]},"
                   "\"texts\":{\"languages\":[\"en\",\"fr\"],\"ids\":[\"ab\",\"nope\"],"
                   "\"widths\":[{\"text\":\"{long}!\",\"max\":12}]},"
                   "\"files\":[\"version\"]}");
    const auto problems = Check();
    EXPECT_TRUE(Has(problems, "frame a.png is 2x2, expected 3x2"));
    EXPECT_TRUE(Has(problems, "missing frame gone.png"));
    EXPECT_TRUE(Has(problems, "frame red.png is tinted by the game and must be drawn in white only"));
    EXPECT_TRUE(Has(problems, "animation b has 2 frames (b_0000.png on), needs 6"));
    EXPECT_TRUE(Has(problems, "animation zz has 0 frames"));
    // The range runs from A to C and the font stops at B.
    EXPECT_TRUE(Has(problems, "missing glyph U+0043"));
    EXPECT_TRUE(Has(problems, "missing text id nope"));
    // {long} is replaced by that id's text in each language. In English this gives four A's of 4
    // px, 16 in all, against a limit of 12.
    EXPECT_TRUE(Has(problems, "\"AAAA!\" (en) is 16 px wide, its place holds 12"));
    EXPECT_FALSE(Has(problems, "(fr) is")); // "BB!" is 8 px, and the missing '!' adds nothing
    EXPECT_TRUE(Has(problems, "missing file version"));
}

TEST_F(DataCheckFixture, ReportsTextsTheFontCannotDraw) {
    Build(SPRITES, Manifest("\"a.png\":{}"));
    // Replaces the table Build wrote. The bytes C3 89 are U+00C9 in UTF-8, a letter the font
    // lacks.
    Write("loc/loc.csv", "n,id,en,fr,it,de,es,pt,ru,ja,zh,ko,nl,tr,no,da,pl,th\n,ab,AB,\xC3\x89\n");
    EXPECT_TRUE(Has(Check(), "'ab' (fr) uses U+00C9"));
}

TEST_F(DataCheckFixture, AllowedMissingFileIsNotAProblem) {
    Build(SPRITES, Manifest("\"a.png\":{}"));
    // The manifest ends in "]}", so cutting two characters leaves the files array open for one
    // more name.
    Write("manifest.json",
          Manifest("\"a.png\":{}").substr(0, Manifest("\"a.png\":{}").size() - 2) + ",\"levels.kvz\"]}");
    EXPECT_TRUE(Has(Check(), "missing file levels.kvz"));
    // The same data passes once the missing name is in the allowed list.
    EXPECT_TRUE(CheckData((_dir / "manifest.json").string(), _dir.string(), {"levels.kvz"}).empty());
}

} // namespace
} // namespace assets

/*
 * Follows sprites and sounds through the asset tools to the files they write. Rectangles are
 * packed, pixel art becomes a sheet whose plist is read back, and a sound script is parsed,
 * rendered to samples and encoded as Ogg, which is then probed. The file tests compare what they
 * read with the page or samples still in memory, so no stored reference files are needed. Tests
 * that write files share TempDir, which makes and removes a directory around each of them.
 */
#include "tools/assets/lib/DataReaders.h"
#include "tools/assets/lib/OggWriter.h"
#include "tools/assets/lib/PixelArt.h"
#include "tools/assets/lib/SheetPacker.h"
#include "tools/assets/lib/SoundScript.h"
#include "tools/assets/lib/SpriteSheet.h"
#include "tools/assets/lib/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace assets {
namespace {

TEST(SheetPacker, KeepsOnePixelBetweenRectanglesAndInsideThePage) {
    // Sizes go in with x and y at 0; the result has the positions, in the order of the input.
    std::vector<PackedRect> sizes = {{0, 0, 13, 13}, {0, 0, 112, 16}, {0, 0, 7, 7}, {0, 0, 3, 3},
                                     {0, 0, 50, 7},  {0, 0, 128, 21}, {0, 0, 9, 9}, {0, 0, 90, 2}};
    PackResult r = PackRects(sizes, 128, 1);
    ASSERT_EQ(r.rects.size(), sizes.size());
    // 1 + 128 + 1 = 130, so the page comes out wider than the 128 passed in.
    EXPECT_GE(r.width, 130); // the widest rectangle plus padding on both sides
    for (size_t i = 0; i < r.rects.size(); ++i) {
        const PackedRect& a = r.rects[i];
        EXPECT_EQ(a.w, sizes[i].w);
        EXPECT_GE(a.x, 1);
        EXPECT_GE(a.y, 1);
        EXPECT_LE(a.x + a.w + 1, r.width);
        EXPECT_LE(a.y + a.h + 1, r.height);
        // Starting at i + 1 compares each pair once and no rectangle with itself.
        for (size_t j = i + 1; j < r.rects.size(); ++j) {
            const PackedRect& b = r.rects[j];
            // A gap of one pixel along either axis is enough. With a at x 1 and 13 wide, b is
            // clear from x 15 on.
            const bool apart =
                a.x + a.w + 1 <= b.x || b.x + b.w + 1 <= a.x || a.y + a.h + 1 <= b.y || b.y + b.h + 1 <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j << " touch";
        }
    }
}

// The aliases below give this fixture a suite name for each subject. The directory is named after
// the test without its suite, so tests using this fixture need names that differ across suites.
class TempDir : public testing::Test {
  protected:
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() /
               ("quarn_assets_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    std::string Path(const std::string& name) const { return (_dir / name).string(); }
    std::filesystem::path _dir;
};

using SpriteSheetFiles = TempDir;

TEST_F(SpriteSheetFiles, PlistListsEveryFrameAtItsPagePosition) {
    Palette p;
    p.Set('.', {});
    p.Set('#', {255, 255, 255, 255});
    PixelDoc doc;
    std::string error;
    ASSERT_TRUE(ParsePixelArt("frame a.png\n#.\n.#\n\nframe b.png\n###\n", "s.txt", p, &doc, &error));
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.AddFrames(doc, &error)) << error;
    ASSERT_TRUE(sheet.Pack(64, &error)) << error;
    ASSERT_TRUE(WriteTextFile(Path("1_0.plist"), sheet.Plist("1_0.png"), &error));
    PlistSheet read;
    ASSERT_TRUE(ReadPlistSheet(Path("1_0.plist"), &read, &error)) << error;
    EXPECT_EQ(read.textureFileName, "1_0.png");
    EXPECT_EQ(read.width, sheet.Page().Width());
    ASSERT_EQ(read.frames.size(), 2u);
    const PlistFrame& a = read.frames["a.png"];
    EXPECT_EQ(a.w, 2);
    EXPECT_EQ(a.h, 2);
    EXPECT_FALSE(a.rotated);
    // The position comes from the plist and the pixel from the page in memory, so a shift between
    // the two shows up here. The drawing has ink on one diagonal, which also tells a flipped
    // frame.
    EXPECT_EQ(sheet.Page().At(a.x, a.y).a, 255);
    EXPECT_EQ(sheet.Page().At(a.x + 1, a.y).a, 0);
    EXPECT_EQ(sheet.Page().At(a.x + 1, a.y + 1).a, 255);
    EXPECT_EQ(read.frames["b.png"].w, 3);
}

TEST(SpriteSheet, RefusesDuplicateAndBadNames) {
    Palette p;
    p.Set('#', {255, 255, 255, 255});
    PixelDoc doc;
    std::string error;
    // The parser accepts a repeated name; it is the sheet that refuses it, naming both lines.
    ASSERT_TRUE(ParsePixelArt("frame a.png\n#\n\nframe a.png\n#\n", "s.txt", p, &doc, &error));
    SpriteSheet sheet;
    EXPECT_FALSE(sheet.AddFrames(doc, &error));
    EXPECT_EQ(error, "s.txt:4: frame 'a.png' is already defined at s.txt:1");
    PixelDoc bad;
    // Here too the parse succeeds, and the .png rule is applied when the frames are added.
    ASSERT_TRUE(ParsePixelArt("frame a\n#\n", "t.txt", p, &bad, &error));
    SpriteSheet other;
    EXPECT_FALSE(other.AddFrames(bad, &error));
    EXPECT_EQ(error, "t.txt:1: frame name 'a' must end in .png");
}

// At 120 beats a minute with 2 steps a beat, a step lasts 0.25 s. Four notes of two steps each
// make 8 steps, or 2 seconds.
const char* SONG =
    "tempo 120 2\nlevel -18\npeak -3\nloop\n"
    "instrument pad wave=square duty=0.25 attack=0.01 decay=0.1 sustain=0.5 release=0.4 gain=0.5\n"
    "pattern a\n  lead pad: C4 - E4 - G4 - C5 -\nend\n";

TEST(SoundScript, ParsesNotesHoldsAndRests) {
    SoundScript s;
    std::string error;
    ASSERT_TRUE(
        ParseSoundScript("tempo 120 2\ninstrument i wave=triangle\npattern p\n t i: A4 - . C#5 | Bb3\nend\n"
                         "song p p\n",
                         "s.txt", &s, &error))
        << error;
    // The pattern has 5 steps: A4 held for two, a rest, C#5 and Bb3. The bar line takes no step,
    // and the song plays the pattern twice.
    EXPECT_EQ(s.steps, 10);
    const auto& t = s.tracks["t"];
    ASSERT_EQ(t.size(), 6u);
    // Note numbers are MIDI's, where A4 is 69; C#5 is four semitones above it and Bb3 eleven
    // below.
    EXPECT_EQ(t[0].midi, 69);
    EXPECT_EQ(t[0].length, 2);
    EXPECT_EQ(t[1].step, 3);
    EXPECT_EQ(t[1].midi, 73);
    EXPECT_EQ(t[2].midi, 58);
    // The fourth note is the A4 of the second pass, which begins after the 5 steps of the first.
    EXPECT_EQ(t[3].step, 5);
}

TEST(SoundScript, ErrorsNameTheLine) {
    SoundScript s;
    std::string error;
    EXPECT_FALSE(ParseSoundScript("instrument i wave=organ\n", "s.txt", &s, &error));
    EXPECT_EQ(error, "s.txt:1: bad instrument setting 'wave=organ'");
    EXPECT_FALSE(ParseSoundScript("instrument i\npattern p\n t i: H4\nend\n", "s.txt", &s, &error));
    EXPECT_EQ(error, "s.txt:3: 'H4' is not a note (C4, F#3, Bb2), '-' or '.'");
    EXPECT_FALSE(ParseSoundScript("pattern p\n t nope: C4\nend\n", "s.txt", &s, &error));
    EXPECT_EQ(error, "s.txt:2: unknown instrument 'nope'");
    EXPECT_FALSE(ParseSoundScript("instrument i\npattern p\n t i: C4\n", "s.txt", &s, &error));
    // A pattern still open at the end of the text is reported at the last line, not where it
    // began.
    EXPECT_EQ(error, "s.txt:3: pattern p has no 'end'");
}

TEST(Synth, LoopHasTheSongLengthAndMeetsItsLevels) {
    SoundScript s;
    std::string error;
    ASSERT_TRUE(ParseSoundScript(SONG, "s.txt", &s, &error)) << error;
    const std::vector<float> samples = RenderSound(s);
    // 8 steps of a quarter second: the release of the last note is folded onto the start.
    EXPECT_EQ(samples.size(), static_cast<size_t>(2 * s.rate));
    // The attack starts the first note from near silence, so sound in the very first sample comes
    // from the folded release.
    EXPECT_GT(std::fabs(samples[0]), 1e-4f);
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    // A peak of -3 dB is a gain of about 0.708; the small allowance is for float rounding.
    EXPECT_LE(peak, DbToGain(-3) + 1e-4f);
    // The level is the RMS in decibels, and -18 dB is about 0.126.
    EXPECT_NEAR(20 * std::log10(Rms(samples)), -18, 0.6);
}

using OggFiles = TempDir;

TEST_F(OggFiles, WrittenFileDecodesToTheSameLength) {
    SoundScript s;
    std::string error;
    ASSERT_TRUE(ParseSoundScript(SONG, "s.txt", &s, &error));
    const std::vector<float> samples = RenderSound(s);
    ASSERT_TRUE(WriteOgg(Path("a.ogg"), samples, s.rate, 0.4f, &error)) << error;
    OggInfo info;
    ASSERT_TRUE(ProbeOgg(Path("a.ogg"), &info, &error)) << error;
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, s.rate);
    // The length has to match to the millisecond, while the loudness may change by a tenth in
    // encoding.
    EXPECT_NEAR(info.seconds, 2.0, 1e-3);
    EXPECT_NEAR(info.rms, Rms(samples), 0.1f * Rms(samples));
    // A file that does not exist is reported as a failure, even with info still filled from the
    // good one.
    EXPECT_FALSE(ProbeOgg(Path("missing.ogg"), &info, &error));
}

} // namespace
} // namespace assets

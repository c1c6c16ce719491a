/*
 * Writes small Ogg and WAV files with known sample counts into a temporary directory and checks
 * the length in seconds that audioFileDuration reads back. The result is samples divided by rate,
 * and a negative number stands for a length that cannot be read. That covers missing files,
 * directories and files that end right after their signature, while padding behind a valid stream
 * must not change the answer.
 */
#include "engine/io/AudioDuration.h"

#include "TempDir.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

using namespace engine;
using namespace engine::testing_support;

namespace {

struct DurationCase {
    const char* name;
    bool ogg;
    uint32_t samples;
    uint32_t rate;
};

class AudioDurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(AudioDurationTest, ReadsTheLengthFromTheHeaders) {
    const DurationCase& c = GetParam();
    TempDir dir;
    std::string path = dir / (std::string(c.name) + (c.ogg ? ".ogg" : ".wav"));
    ASSERT_TRUE(c.ogg ? writeOgg(path, c.samples, c.rate) : writeWav(path, c.samples, c.rate));
    // One sample lasts at least 22 microseconds at these rates, so being off by a single sample
    // fails. The quarter cases are really 5512 / 22050 = 0.249977 s, hence the division here.
    EXPECT_NEAR(audioFileDuration(path), double(c.samples) / c.rate, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Files, AudioDurationTest,
                         testing::Values(DurationCase{"ogg_quarter", true, 5512, 22050},
                                         DurationCase{"ogg_two_seconds", true, 88200, 44100},
                                         DurationCase{"wav_quarter", false, 5512, 22050},
                                         DurationCase{"wav_one_second", false, 44100, 44100}),
                         [](const testing::TestParamInfo<DurationCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(AudioDuration, OtherFilesHaveNoKnownLength) {
    TempDir dir;
    EXPECT_LT(audioFileDuration(dir / "missing.ogg"), 0);
    EXPECT_LT(audioFileDuration(dir.put("text.ogg", "not a sound")), 0);
    // Starts with the signature of a real Ogg page, so matching the first four bytes is not
    // enough.
    EXPECT_LT(audioFileDuration(dir.put("fake.ogg", "OggS but nothing after")), 0);
    EXPECT_LT(audioFileDuration(dir.put("short.wav", "RIFF")), 0);
    EXPECT_LT(audioFileDuration(dir.put("empty.wav", "")), 0);
    EXPECT_LT(audioFileDuration(dir.path()), 0);
}

// Zeros (or anything that is not a page) after the stream end the walk: a sparse 4 GiB tail that
// a reader looking for the last page from the end would scan whole is never read.
TEST(AudioDuration, PaddingAfterTheStreamIsNotRead) {
    TempDir dir;
    for (bool ogg : {true, false}) {
        std::string path = dir / (ogg ? "padded.ogg" : "padded.wav");
        ASSERT_TRUE(ogg ? writeOgg(path, 44100, 44100) : writeWav(path, 44100, 44100));
        // The shift is done in 64 bits, as 4 << 30 does not fit a 32-bit int. The file grows past
        // what a 32-bit size can hold.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) + (uint64_t{4} << 30));
        EXPECT_NEAR(audioFileDuration(path), 1.0, 1e-6) << path;
    }
}

} // namespace

// Two headless runs of the same script draw the same frames, the win's confetti included: the
// particles' generator is seeded the same way, not from the time the run started.
#include "game_GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace e2e {
namespace {

// The first lesson solved with the script's taps, then shots while the confetti flies.
constexpr const char* FIRST_LESSON_WON = R"(wait 3
tap 84 130
wait 1.5
tap 60 84
wait 0.5
tap 65 35
frames 5
tap 65 35
wait 0.5
tap 65 117
wait 0.5
tap 55 127
frames 8
shot confetti_a.png
frames 12
shot confetti_b.png
)";

TEST(GameRepeatableRun, TheSameScriptDrawsTheSameConfetti) {
    const std::string data = gameDataDir();
    if (data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    TempDir first, second;
    for (const TempDir* dir : {&first, &second}) {
        writeFile(dir->file("script.txt"), FIRST_LESSON_WON);
        ProcessResult r = runQuarn({"--data", data, "--save-dir", dir->file("save"), "--lang", "en",
                                    "--script", dir->file("script.txt")},
                                   dir->path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The runs start in different seconds, as two runs of CI would.
        if (dir == &first) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    for (const char* shot : {"confetti_a.png", "confetti_b.png"}) {
        const std::string a = readFile(first.file(shot)), b = readFile(second.file(shot));
        ASSERT_FALSE(a.empty()) << shot;
        EXPECT_TRUE(a == b) << shot << " differs between the runs";
    }
    EXPECT_NE(readFile(first.file("confetti_a.png")), readFile(first.file("confetti_b.png")))
        << "the confetti moves between the shots";
}

} // namespace
} // namespace e2e

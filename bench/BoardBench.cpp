// What the desktop account's leaderboard files cost: a board of a million players (refused by its
// size, kept aside), the same million lines in memory (refused at the line limit), and the largest
// board that reads, ranked.
#include "platform/online/BoardStore.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each line is a number, a tab and a unique name. The numbers run from 1000 to 90999 and then
// repeat, so players 0 and 90000 both get 1000 and a million lines hold many ties.
std::string BoardOf(size_t players) {
    std::string text;
    for (size_t i = 0; i < players; ++i)
        text += std::to_string(1000 + i % 90000) + "\tplayer" + std::to_string(i) + "\n";
    return text;
}

class BoardDirectory {
  public:
    BoardDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer.
        char* made = mkdtemp(pattern.data());
        _path = made ? made : "";
    }
    ~BoardDirectory() {
        // The error_code overload reports a failed removal through its argument, so no filesystem
        // error is thrown out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::string& Path() const { return _path; }

  private:
    std::string _path;
};

void BM_BoardOfAMillionPlayersFromItsFile(benchmark::State& state) {
    BoardDirectory dir;
    FileBoardStore store(dir.Path());
    const std::string path = store.PathOf("daily-2026-12-26");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // first timed read.
    std::ofstream(path, std::ios::binary) << BoardOf(1000000);
    engine::LogSink previous = engine::setLogSink([](const std::string&) {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Ranked("daily-2026-12-26", true));
        // A refused board has been moved to its damaged name. Moving it back, off the clock, gives
        // the next iteration the same file to refuse.
        state.PauseTiming();
        std::filesystem::rename(path + FileBoardStore::DAMAGED_SUFFIX, path);
        state.ResumeTiming();
    }
    engine::setLogSink(previous);
    engine::FileUtils::reset();
}
BENCHMARK(BM_BoardOfAMillionPlayersFromItsFile)->Unit(benchmark::kMillisecond);

void BM_BoardOfAMillionPlayersRead(benchmark::State& state) {
    const std::string text = BoardOf(1000000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FileBoardStore::Read(text));
}
BENCHMARK(BM_BoardOfAMillionPlayersRead)->Unit(benchmark::kMillisecond);

void BM_LargestBoardRanked(benchmark::State& state) {
    BoardDirectory dir;
    FileBoardStore store(dir.Path());
    // An accepted board stays at its path, so this loop has nothing to put back between
    // iterations.
    std::ofstream(store.PathOf("daily-2026-12-26"), std::ios::binary) << BoardOf(FileBoardStore::MAX_LINES);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Ranked("daily-2026-12-26", true));
    engine::FileUtils::reset();
}
BENCHMARK(BM_LargestBoardRanked)->Unit(benchmark::kMillisecond);

} // namespace

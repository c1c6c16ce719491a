// What hostile files cost the start-up readers: the length of the game's music followed by 50 MB
// of zeros (read from its page headers, the padding untouched), a 900 MB file where a save should
// be (refused by its size), and a few bytes of JSON nested thousands deep (refused before parsing).
#include "bench/GameData.h"

#include "kvlib/json/kvJsonReader.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"

#include "engine/core/Log.h"
#include "engine/io/AudioDuration.h"
#include "engine/io/FileUtils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        _path = made ? made : "";
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    std::string File(const std::string& name) const { return _path + "/" + name; }

  private:
    std::string _path;
};

void BM_PaddedMusicLength(benchmark::State& state) {
    const std::string data = bench::FindGameData();
    if (data.empty()) {
        state.SkipWithError("no game data built");
        return;
    }
    ScratchDirectory dir;
    const std::string padded = dir.File("music.ogg");
    std::filesystem::copy_file(data + "/sounds/music.ogg", padded);
    std::filesystem::resize_file(padded, std::filesystem::file_size(padded) + (50u << 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::audioFileDuration(padded));
}
BENCHMARK(BM_PaddedMusicLength)->Unit(benchmark::kMicrosecond);

void BM_HugeSaveRefused(benchmark::State& state) {
    ScratchDirectory dir;
    engine::FileUtils::getInstance()->setWritablePath(dir.File(""));
    { std::ofstream create(dir.File("huge.sav")); }
    std::filesystem::resize_file(dir.File("huge.sav"), 900u << 20);
    kvSaveRWWrapperFilename store("huge", KVFILE_SCRAMBLED);
    engine::LogSink previous = engine::setLogSink([](const std::string&) {});
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        store.Init();
        benchmark::DoNotOptimize(store.Load(bytes));
    }
    engine::setLogSink(previous);
    engine::FileUtils::reset();
}
BENCHMARK(BM_HugeSaveRefused)->Unit(benchmark::kMicrosecond);

void BM_DeeplyNestedJsonRefused(benchmark::State& state) {
    const std::string text(5000, '[');
    for (auto _ : state) {
        Json::Value root;
        benchmark::DoNotOptimize(kvJsonReader::Parse(text, root));
    }
}
BENCHMARK(BM_DeeplyNestedJsonRefused)->Unit(benchmark::kMicrosecond);

} // namespace

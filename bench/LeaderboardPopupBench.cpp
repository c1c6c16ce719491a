// The leaderboard popup's rows for a board whose players have names of 30,000 letters (what a
// hand-edited board file can hold): each name is cut to its column by measuring a few short
// prefixes. The "rss_growth_mb" counter is how far the process's peak memory rose while it ran.
#include "bench/GameData.h"

#include "game/ui/LeaderboardPopup.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/TextureCache.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// The peak is a high-water mark that never falls, so the difference of two readings shows only
// growth beyond the earlier peak. Linux gives ru_maxrss in kilobytes: 2048 becomes 2.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_LeaderboardWithThirtyThousandLetterNames(benchmark::State& state) {
    const std::string data = bench::FindGameData();
    if (data.empty()) {
        state.SkipWithError("no game data built");
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({std::filesystem::absolute(data).string() + "/"});
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    textures.setPathResolver(
        [](const std::string& path) { return engine::FileUtils::getInstance()->fullPathForFilename(path); });
    textures.setFileReader(
        [](const std::string& path) { return engine::FileUtils::getInstance()->getDataFromFile(path); });
    {
        // Scoped to the inner block so that it is destroyed before the caches are reset below.
        kvLoc loc;
        loc.SetLanguage(0);
        loc.Load();
        // No application loop runs here, so each pass advances the load by hand and drains the
        // main-thread queue. It gives up after 500 passes, at least a second of sleeping.
        for (int i = 0; i < 500 && !loc.IsLoaded(); ++i) {
            loc.LoadUpdate(0.1f);
            engine::MainThreadQueue::getInstance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // No early return here: the teardown below must run on this path too.
        if (!loc.IsLoaded()) {
            state.SkipWithError("the font did not load");
        } else {
            std::vector<LeaderboardPopup::Row> rows;
            for (int rank = 1; rank <= 10; ++rank)
                rows.push_back({rank, std::string(30000, 'W'), "0:04.8", rank == 3});
            // Read after the font load and the building of the rows (10 names of 30,000 bytes), so
            // neither counts as growth.
            const double before = PeakMegabytes();
            for (auto _ : state) {
                benchmark::DoNotOptimize(LeaderboardPopup::CreateNode("Today", rows));
                // Draining on every pass, inside the timed loop, keeps autoreleased objects from
                // piling up across iterations and raising the peak.
                engine::AutoreleasePool::getInstance().drain();
            }
            state.counters["rss_growth_mb"] = PeakMegabytes() - before;
        }
    }
    engine::AutoreleasePool::getInstance().drain();
    engine::FontAtlasCache::getInstance().reset();
    textures.reset();
    // The resolver calls into FileUtils, so it is cleared before that is reset.
    textures.setPathResolver({});
    engine::FileUtils::reset();
}
BENCHMARK(BM_LeaderboardWithThirtyThousandLetterNames)->Unit(benchmark::kMillisecond);

} // namespace

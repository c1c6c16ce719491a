// What the analytics events cost on their way to the durable queue: the one write that takes a
// second's events into the open batch (with a daily result and a cloud slot waiting beside it, the
// batch already holding the argument's number of events), and the frame that has nothing to write.
#include "platform/online/NetworkAnalytics.h"
#include "platform/online/OnlineClient.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class QueueDirectory {
  public:
    QueueDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        _path = made ? made : "";
    }
    ~QueueDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::string& Path() const { return _path; }

  private:
    std::string _path;
};

// A day's result and a 40 KB save slot wait; nobody is signed in, so nothing leaves.
void FillQueue(OnlineClient& client) {
    client.Enqueue({0,
                    "daily",
                    "POST",
                    "/v1/daily/2026-12-26/result",
                    R"({"moves":["ins 0 C","sub 2 G","swp 3"],"time_ms":41250})",
                    "daily:2026-12-26",
                    {},
                    false});
    client.Enqueue({0,
                    "save",
                    "PUT",
                    "/v1/me/saves/save",
                    std::string(40 * 1024, 'Q'),
                    "save:save",
                    {"X-Play-Time: 3600"},
                    true});
}

void Tap(NetworkAnalytics& analytics) {
    analytics.Event("ui", {{"action", std::string("menu_button")}, {"info", std::string("settings")}});
}

// Arguments: full batches waiting (the server out of reach), events already in the open batch.
void BM_AnalyticsSecondOfEventsToTheQueue(benchmark::State& state) {
    engine::LogSink previous = engine::setLogSink([](const std::string&) {});
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QueueDirectory dir;
            OnlineClient client("http://127.0.0.1:1", dir.Path());
            FillQueue(client);
            NetworkAnalytics analytics(client, "bench", nullptr);
            for (int64_t i = 0; i < state.range(0) * static_cast<int64_t>(NetworkAnalytics::MAX_BATCH_EVENTS);
                 ++i)
                Tap(analytics);
            for (int64_t i = 0; i < state.range(1); ++i)
                Tap(analytics);
            analytics.Update(NetworkAnalytics::WRITE_SECONDS);
            // Five taps in the second measured.
            for (int i = 0; i < 5; ++i)
                Tap(analytics);
            state.ResumeTiming();
            analytics.Update(NetworkAnalytics::WRITE_SECONDS);
            state.PauseTiming();
            bytes =
                static_cast<size_t>(std::filesystem::file_size(dir.Path() + "/" + OnlineClient::QUEUE_FILE));
        }
        state.ResumeTiming();
    }
    state.counters["queue_kb"] = static_cast<double>(bytes) / 1024;
    engine::setLogSink(previous);
}
BENCHMARK(BM_AnalyticsSecondOfEventsToTheQueue)
    ->Args({0, 0})
    ->Args({0, 90})
    ->Args({49, 90})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

void BM_AnalyticsFrameWithNothingToWrite(benchmark::State& state) {
    QueueDirectory dir;
    OnlineClient client("http://127.0.0.1:1", dir.Path());
    FillQueue(client);
    NetworkAnalytics analytics(client, "bench", nullptr);
    for (auto _ : state)
        analytics.Update(1.0 / 60);
}
BENCHMARK(BM_AnalyticsFrameWithNothingToWrite);

} // namespace

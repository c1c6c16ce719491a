// The daily level: making one day's level from its date (generation, solving and analysis of every
// candidate drawn), over a run of consecutive days so that easy and hard days both count. The
// game does this on the device once a day; the target is under 50 ms for every day, so the
// slowest day is the figure that counts, the mean only beside it.
#include "game/daily/DailyLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int64_t FIRST_DAY = 20000; // 2024-10-04
constexpr int64_t DAYS = 366;

// A year of days, one after the other; the counters give the mean and the slowest day.
void MakeDailyLevels(benchmark::State& state) {
    double slowest = 0, total = 0;
    int64_t attempts = 0, made = 0, slowestDay = FIRST_DAY;
    for (auto _ : state) {
        for (int64_t day = FIRST_DAY; day < FIRST_DAY + DAYS; ++day) {
            const auto start = std::chrono::steady_clock::now();
            const DailyLevel level = DailyLevel::Make(CalendarDate::FromDayNumber(day));
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms > slowest) {
                slowest = ms;
                slowestDay = day;
            }
            total += ms;
            attempts += level.attempts;
            ++made;
            benchmark::DoNotOptimize(level.solution.data());
        }
    }
    state.SetItemsProcessed(made);
    state.SetLabel("slowest " + CalendarDate::FromDayNumber(slowestDay).Format());
    state.counters["ms_per_day"] = total / static_cast<double>(std::max<int64_t>(1, made));
    state.counters["slowest_day_ms"] = slowest;
    state.counters["attempts_per_day"] =
        static_cast<double>(attempts) / static_cast<double>(std::max<int64_t>(1, made));
}
BENCHMARK(MakeDailyLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

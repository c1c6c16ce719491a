// The game server under load, on each store: 200 clients with kept-alive connections, each a player,
// mixing daily result submits (a third) with board reads (the top 20, or the rows around the player),
// through the real HTTP layer, handlers and store workers in this process. The counters give the
// requests a second and the p50, p99 and slowest answer times. A second benchmark times a day's
// board of 1,000,000 results on PostgreSQL: its top 20 and the rows around a player in the middle.
#include "server/api/Api.h"
#include "server/http/HttpServer.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"
#include "tests/server/support/PgCluster.h"

#include "game/daily/DailyLevel.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int CLIENTS = 200;
constexpr auto RUN_TIME = std::chrono::seconds(4);
const CalendarDate DAY = *CalendarDate::Parse("2026-12-26");
constexpr int64_t NOON_MS = 1'798'286'400'000;

std::string ResultBody(int64_t timeMs) {
    static const std::string moves = [] {
        std::string list;
        for (const levels::Move& move : DailyLevel::Make(DAY).solution)
            list += std::string(list.empty() ? "" : ", ") + "\"" + levels::FormatMove(move) + "\"";
        return list;
    }();
    return "{\"moves\": [" + moves + "], \"time_ms\": " + std::to_string(timeMs) + "}";
}

void Percentiles(benchmark::State& state, std::vector<double>& times, double seconds) {
    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        return times.empty() ? 0 : times[static_cast<size_t>(q * (times.size() - 1))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["worst_ms"] = times.empty() ? 0 : times.back();
    state.counters["requests"] = static_cast<double>(times.size());
    state.counters["per_second"] = times.size() / seconds;
}

void RunMix(benchmark::State& state, StorePool::Factory factory) {
    StorePool pool(std::move(factory), static_cast<size_t>(state.range(0)), 1024);
    ApiLimits limits;
    // One address and one token a client at full speed: the limits are not what is measured.
    limits.addressBurst = limits.tokenBurst = limits.createBurst = 1e9;
    limits.addressPerSecond = limits.tokenPerSecond = limits.createPerSecond = 1e9;
    std::string error;
    auto achievements = AchievementCatalogue::Parse("[]", error);
    ApiContext context(
        pool, [] { return NOON_MS; }, *achievements, "", "qrn", limits);
    Api api(context);
    HttpServerOptions options;
    options.threads = 4;
    HttpServer server(api.Handler(), options);
    if (!server.Listen("127.0.0.1", 0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::thread serving([&] { server.Run(); });
    const int port = server.Port();

    std::vector<std::string> tokens(CLIENTS);
    {
        httplib::Client client("127.0.0.1", port);
        for (std::string& token : tokens) {
            Json::Value player;
            auto created = client.Post("/v1/players", "", "application/json");
            if (created) Json::Reader().parse(created->body, player);
            token = player["token"].asString();
        }
    }
    for (auto _ : state) {
        std::vector<std::vector<double>> times(CLIENTS);
        std::atomic<int> failures = 0;
        const auto start = Clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < CLIENTS; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true); // as curl and browsers do: no Nagle wait between head and body
                const httplib::Headers auth = {{"Authorization", "Bearer " + tokens[c]}};
                std::mt19937 random(static_cast<uint32_t>(c));
                for (int i = 0; Clock::now() - start < RUN_TIME; ++i) {
                    const auto sent = Clock::now();
                    auto result =
                        i % 3 == 0
                            ? client.Post("/v1/daily/2026-12-26/result", auth,
                                          ResultBody(20'000 + static_cast<int64_t>(random() % 100'000)),
                                          "application/json")
                            : client.Get(i % 3 == 1 ? "/v1/boards/daily-2026-12-26?from=1&count=20"
                                                    : "/v1/boards/daily-2026-12-26?around=me&count=10",
                                         auth);
                    times[c].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    if (!result || result->status != 200) ++failures;
                }
            });
        }
        for (std::thread& client : clients)
            client.join();
        std::vector<double> all;
        for (const auto& list : times)
            all.insert(all.end(), list.begin(), list.end());
        Percentiles(state, all, std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["failures"] = failures.load();
    }
    server.Stop();
    serving.join();
}

void BM_GameServerMixSqlite(benchmark::State& state) {
    char pattern[] = "/tmp/quarn-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    const std::string path = (dir / SqliteStore::FILE_NAME).string();
    RunMix(state, [path] { return std::make_unique<SqliteStore>(path); });
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameServerMixSqlite)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GameServerMixPostgres(benchmark::State& state) {
    PgCluster& cluster = PgCluster::Shared();
    if (!cluster.Available()) {
        state.SkipWithError(cluster.Why().c_str());
        return;
    }
    const std::string uri = cluster.NewDatabase();
    RunMix(state, [uri] { return std::make_unique<PgStore>(uri); });
}
BENCHMARK(BM_GameServerMixPostgres)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A day of 1,000,000 results: the top 20 and 10 rows around a player, each with the player's own row,
// as the two board reads of the game's leaderboard ask them; and the player's place on the streak board.
void BM_MillionResultBoardPostgres(benchmark::State& state) {
    PgCluster& cluster = PgCluster::Shared();
    if (!cluster.Available()) {
        state.SkipWithError(cluster.Why().c_str());
        return;
    }
    constexpr int64_t RESULTS = 1'000'000;
    const std::string uri = cluster.NewDatabase();
    PgStore store(uri);
    {
        PgConnection sql(uri, 10 * 60 * 1000); // the seeding takes its time
        const std::string day = std::to_string(DAY.DayNumber());
        sql.Script("INSERT INTO players (id, name, variant, created_ms, seen_ms) "
                   "SELECT 'p' || i, 'Player ' || i, 0, 0, 0 FROM generate_series(1, " +
                   std::to_string(RESULTS) + ") i");
        // Times from 20 s to 20 min, many of them shared.
        sql.Script("INSERT INTO daily_results (day, player, best_ms, moves, submitted_ms) "
                   "SELECT " +
                   day +
                   ", 'p' || i, 20000 + (i::bigint * 7919) % 1180000, '[]', 0 FROM generate_series(1, " +
                   std::to_string(RESULTS) + ") i");
        sql.Script("INSERT INTO daily_buckets (day, bucket, players) SELECT day, best_ms / 1000, count(*) "
                   "FROM daily_results GROUP BY day, best_ms / 1000");
        sql.Script("INSERT INTO daily_minutes (day, minute, players) SELECT day, best_ms / 60000, count(*) "
                   "FROM daily_results GROUP BY day, best_ms / 60000");
        // Best streaks falling off as real ones do: half of 1 or 2 days, a few past 30.
        sql.Script(
            "INSERT INTO streaks (player, current_run, best_run, last_day) "
            "SELECT 'p' || i, 1, 1 + floor(-ln(((i::bigint * 7919) % 1000003 + 1) / 1000004.0) * 3), " +
            day + " FROM generate_series(1, " + std::to_string(RESULTS) + ") i");
        sql.Script(
            "INSERT INTO streak_counts (best_run, shard, players) SELECT best_run, 0, count(*) FROM streaks "
            "GROUP BY best_run");
        sql.Script("VACUUM ANALYZE");
    }
    std::mt19937 random(7);
    std::vector<double> times, streaks;
    for (auto _ : state) {
        const std::string player = "p" + std::to_string(1 + random() % RESULTS);
        const auto start = Clock::now();
        auto top = store.DailyBoard(DAY.DayNumber(), {player, false, 1, 20});
        auto around = store.DailyBoard(DAY.DayNumber(), {player, true, 1, 10});
        const auto between = Clock::now();
        auto streak = store.StreakBoard({player, true, 1, 10});
        streaks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - between).count());
        times.push_back(std::chrono::duration<double, std::milli>(between - start).count());
        benchmark::DoNotOptimize(top);
        benchmark::DoNotOptimize(around);
        benchmark::DoNotOptimize(streak);
    }
    Percentiles(state, times, 1);
    state.counters.erase("per_second");
    std::sort(streaks.begin(), streaks.end());
    state.counters["streak_p99_ms"] = streaks[streaks.size() * 99 / 100];
}
BENCHMARK(BM_MillionResultBoardPostgres)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The game server as players load it: 200 clients at once, each on its own kept-alive connection
// and its own address, mixing daily result submits and board reads, on the embedded SQLite store
// and on PostgreSQL; and a day's board of 1,000,000 results read on PostgreSQL (top 20, then the
// rows around the caller). The real quarn-server program runs, as it is deployed; the counters give
// requests a second and the p50, p99 and slowest latency of the requests.
#include "tests/server/support/ChildProcess.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/PgCluster.h"

#include "server/store/PgConnection.h"

#include "game/daily/DailyLevel.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* DAY = "2026-12-26";
constexpr int CLIENTS = 200;
constexpr int EACH = 40; // requests per client: within a token's burst, so no 429 skews the figures
constexpr int BOARD_SIZE = 1'000'000;

const std::vector<std::string>& Solution() {
    static const std::vector<std::string> moves = [] {
        std::vector<std::string> list;
        for (const levels::Move& move : DailyLevel::Make(*CalendarDate::Parse(DAY)).solution)
            list.push_back(levels::FormatMove(move));
        return list;
    }();
    return moves;
}

std::string ResultBody(int64_t timeMs) {
    Json::Value body(Json::objectValue);
    body["moves"] = Json::Value(Json::arrayValue);
    for (const std::string& move : Solution())
        body["moves"].append(move);
    body["time_ms"] = Json::Int64(timeMs);
    return Json::FastWriter().write(body);
}

// A quarn-server process for one benchmark run, with its own temporary directory.
class Server {
  public:
    explicit Server(std::vector<std::string> store) {
        char pattern[] = "/tmp/quarn-bench-server-XXXXXX";
        _dir = mkdtemp(pattern);
        _port = FreeLoopbackPort();
        std::vector<std::string> args = {QUARN_SERVER_PATH, "--listen", "127.0.0.1:" + std::to_string(_port),
                                         "--date", DAY};
        for (std::string& arg : store)
            args.push_back(arg == "DIR" ? _dir : arg);
        _ok = _process.Start(args, _dir + "/server.log") && WaitForPort(_process, _port, 20'000);
    }
    ~Server() {
        _process.Stop(SIGTERM);
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    bool Ok() const { return _ok; }
    int Port() const { return _port; }
    std::string Log() const {
        std::ifstream in(_dir + "/server.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    ChildProcess _process;
    std::string _dir;
    int _port = 0;
    bool _ok = false;
};

// 127.0.x.y for client i, from 127.0.4.1 on: one address each, as players arrive.
std::string ClientAddress(int i) {
    return "127.0." + std::to_string(4 + i / 250) + "." + std::to_string(1 + i % 250);
}

struct Player {
    std::string id, token;
};

std::vector<Player> CreatePlayers(int port, int count) {
    std::vector<Player> players(static_cast<size_t>(count));
    std::vector<std::thread> creating;
    for (int t = 0; t < 8; ++t)
        creating.emplace_back([&, t] {
            for (int i = t; i < count; i += 8) {
                HttpTestClient client(port, 10'000, ClientAddress(i));
                HttpTestAnswer answer;
                if (client.Send("POST", "/v1/players", {}, "", answer) && answer.status == 201) {
                    Json::Value json;
                    Json::Reader().parse(answer.body, json);
                    players[static_cast<size_t>(i)] = {json["player"].asString(), json["token"].asString()};
                }
            }
        });
    for (std::thread& thread : creating)
        thread.join();
    return players;
}

void Report(benchmark::State& state, std::vector<double> waits, double seconds, long failed) {
    if (waits.empty()) return;
    std::sort(waits.begin(), waits.end());
    state.counters["requests_per_s"] = static_cast<double>(waits.size()) / seconds;
    state.counters["p50_ms"] = waits[waits.size() / 2];
    state.counters["p99_ms"] = waits[waits.size() * 99 / 100];
    state.counters["worst_ms"] = waits.back();
    state.counters["failed"] = static_cast<double>(failed);
}

// Each client alternates a result (a new time of the day's real solution) with a board read (the
// top 20 or the rows around itself), sending its next request on the answer.
void RunMix(benchmark::State& state, const std::vector<std::string>& store) {
    std::vector<double> all;
    long failed = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Server server(store);
        if (!server.Ok()) {
            state.SkipWithError(("quarn-server did not start: " + server.Log()).c_str());
            return;
        }
        const std::vector<Player> players = CreatePlayers(server.Port(), CLIENTS);
        std::vector<std::vector<double>> waits(CLIENTS);
        std::atomic<long> failures{0};
        std::barrier ready(CLIENTS + 1);
        std::vector<std::thread> clients;
        for (int c = 0; c < CLIENTS; ++c)
            clients.emplace_back([&, c] {
                HttpTestClient client(server.Port(), 10'000, ClientAddress(c));
                const HttpTestHeaders auth = {
                    {"Authorization", "Bearer " + players[static_cast<size_t>(c)].token}};
                std::minstd_rand random(static_cast<unsigned>(c + 1));
                const std::string board = std::string("/v1/boards/daily-") + DAY;
                ready.arrive_and_wait();
                for (int i = 0; i < EACH; ++i) {
                    HttpTestAnswer answer;
                    const Clock::time_point sent = Clock::now();
                    bool ok;
                    if (i % 2 == 0)
                        ok = client.Send("POST", std::string("/v1/daily/") + DAY + "/result", auth,
                                         ResultBody(30'000 + static_cast<int64_t>(random() % 600'000)),
                                         answer);
                    else if (i % 4 == 1)
                        ok = client.Send("GET", board + "?from=1&count=20", {}, "", answer);
                    else
                        ok = client.Send("GET", board + "?around=me&count=10", auth, "", answer);
                    waits[static_cast<size_t>(c)].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    if (!ok || answer.status != 200) ++failures;
                }
            });
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        ready.arrive_and_wait();
        for (std::thread& client : clients)
            client.join();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (const auto& list : waits)
            all.insert(all.end(), list.begin(), list.end());
        failed += failures;
    }
    Report(state, all, seconds, failed);
}

// The argument: the server's store threads (--store-threads): 4, and the 16 of the systemd unit.
void BM_ServerMixSqlite(benchmark::State& state) {
    RunMix(state, {"--data", "DIR", "--store-threads", std::to_string(state.range(0))});
}
BENCHMARK(BM_ServerMixSqlite)->Arg(4)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServerMixPostgresql(benchmark::State& state) {
    PgCluster& cluster = PgCluster::Shared();
    if (!cluster.Available()) {
        state.SkipWithError(cluster.Why().c_str());
        return;
    }
    RunMix(state, {"--store", cluster.NewDatabase(), "--store-threads", std::to_string(state.range(0))});
}
BENCHMARK(BM_ServerMixPostgresql)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A day with a million results: the synthetic players and their times are written in SQL at once,
// then 100 real players submit through the server, spread over the board, and read it.
void BM_ServerMillionBoardPostgresql(benchmark::State& state) {
    constexpr int READERS = 100;
    PgCluster& cluster = PgCluster::Shared();
    if (!cluster.Available()) {
        state.SkipWithError(cluster.Why().c_str());
        return;
    }
    static const std::string uri = [&cluster] {
        const std::string database = cluster.NewDatabase();
        // Creates the schema the server would.
        { Server server({"--store", database}); }
        PgConnection sql(database, 600'000);
        const int64_t day = CalendarDate::Parse(DAY)->DayNumber();
        sql.Script("INSERT INTO players (id, name, variant, created_ms, seen_ms) SELECT 'bench-' || n, "
                   "'Bench Player ' || n, 0, 0, 0 FROM generate_series(1, " +
                   std::to_string(BOARD_SIZE) + ") AS n");
        // Times from 20 s to about 1 h, many shared, as a real day's are.
        sql.Script("INSERT INTO daily_results (day, player, best_ms, moves, submitted_ms) SELECT " +
                   std::to_string(day) +
                   ", 'bench-' || n, 20000 + (n::bigint * 7919) % 3600000 / 10 * 10, '[]', 0 " +
                   "FROM generate_series(1, " + std::to_string(BOARD_SIZE) + ") AS n");
        // The board's per-second and per-minute counts, as the server keeps them with each result.
        sql.Script(
            "INSERT INTO daily_buckets (day, bucket, players) SELECT day, best_ms / 1000, count(*) FROM "
            "daily_results GROUP BY day, best_ms / 1000");
        sql.Script(
            "INSERT INTO daily_minutes (day, minute, players) SELECT day, best_ms / 60000, count(*) FROM "
            "daily_results GROUP BY day, best_ms / 60000");
        sql.Script("VACUUM ANALYZE");
        return database;
    }();
    Server server({"--store", uri});
    if (!server.Ok()) {
        state.SkipWithError(("quarn-server did not start: " + server.Log()).c_str());
        return;
    }
    const std::vector<Player> players = CreatePlayers(server.Port(), READERS);
    std::minstd_rand random(7);
    for (int i = 0; i < READERS; ++i) {
        HttpTestClient client(server.Port(), 10'000, ClientAddress(i));
        HttpTestAnswer answer;
        client.Send("POST", std::string("/v1/daily/") + DAY + "/result",
                    {{"Authorization", "Bearer " + players[static_cast<size_t>(i)].token}},
                    ResultBody(20'000 + static_cast<int64_t>(random() % 3'600'000)), answer);
    }
    const std::string board = std::string("/v1/boards/daily-") + DAY;
    std::vector<double> pairs, top, around;
    long failed = 0;
    int reader = 0;
    std::vector<std::unique_ptr<HttpTestClient>> clients;
    for (int i = 0; i < READERS; ++i)
        clients.push_back(std::make_unique<HttpTestClient>(server.Port(), 10'000, ClientAddress(i)));
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        // A token's burst is 60 calls: each reader in turn, two calls each pass.
        HttpTestClient& client = *clients[static_cast<size_t>(reader)];
        const HttpTestHeaders auth = {
            {"Authorization", "Bearer " + players[static_cast<size_t>(reader)].token}};
        reader = (reader + 1) % READERS;
        HttpTestAnswer answer;
        const Clock::time_point sent = Clock::now();
        failed += !client.Send("GET", board + "?from=1&count=20", auth, "", answer) || answer.status != 200;
        const Clock::time_point between = Clock::now();
        failed +=
            !client.Send("GET", board + "?around=me&count=10", auth, "", answer) || answer.status != 200;
        const Clock::time_point done = Clock::now();
        top.push_back(std::chrono::duration<double, std::milli>(between - sent).count());
        around.push_back(std::chrono::duration<double, std::milli>(done - between).count());
        pairs.push_back(std::chrono::duration<double, std::milli>(done - sent).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Report(state, pairs, seconds, failed);
    std::sort(top.begin(), top.end());
    std::sort(around.begin(), around.end());
    state.counters["requests_per_s"] = 2.0 * static_cast<double>(pairs.size()) / seconds;
    state.counters["top20_p99_ms"] = top[top.size() * 99 / 100];
    state.counters["around_p99_ms"] = around[around.size() * 99 / 100];
}
BENCHMARK(BM_ServerMillionBoardPostgresql)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Two quarn-server processes on one PostgreSQL behind nginx, and 200 players at once: created, read
// their configuration, submit the day's result (a fifth of them forged), read the boards, write
// their cloud slot with a stale version among the writes and send events. Meanwhile one server is
// killed with SIGKILL and PostgreSQL restarts. Then the database is read directly: every answered
// write is there, nobody is duplicated, ranks agree, and nothing forged got in.
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/NginxProxy.h"
#include "tests/server/support/PgCluster.h"

#include "server/store/PgConnection.h"

#include "game/daily/DailyLevel.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int PLAYERS = 200;
constexpr const char* DAY = "2026-12-26";
// Each player connects from its own of 50 loopback addresses, as players behind nginx appear.
constexpr int ADDRESSES = 50;
constexpr auto PATIENCE = 20s; // how long a player keeps retrying one call

// One quarn-server process on a fixed loopback port, so it comes back where nginx expects it.
class ServerProcess {
  public:
    ServerProcess(std::string uri, std::string variants, std::string log)
        : _uri(std::move(uri)), _variants(std::move(variants)), _log(std::move(log)),
          _port(FreeLoopbackPort()) {}
    bool Start() {
        return _process.Start({QUARN_SERVER_PATH, "--store", _uri, "--listen",
                               "127.0.0.1:" + std::to_string(_port), "--trusted-proxy", "127.0.0.1", "--date",
                               DAY, "--variants", _variants, "--achievements", QUARN_ACHIEVEMENTS_SOURCE,
                               "--store-threads", "4"},
                              _log) &&
               WaitForPort(_process, _port, 10'000);
    }
    void Kill() { _process.Stop(SIGKILL); }
    int Port() const { return _port; }

  private:
    std::string _uri, _variants, _log;
    int _port;
    ChildProcess _process;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Json::Value Parse(const std::string& text) {
    Json::Value root;
    Json::Reader().parse(text, root);
    return root;
}

std::string ResultBody(const std::vector<std::string>& moves, int64_t timeMs) {
    Json::Value body(Json::objectValue);
    body["moves"] = Json::Value(Json::arrayValue);
    for (const std::string& move : moves)
        body["moves"].append(move);
    body["time_ms"] = Json::Int64(timeMs);
    return Json::FastWriter().write(body);
}

// Sends until the answer is final: a transport failure, 429 and any 5xx are tried again after a
// pause, as the game's queue does. Status 0: no final answer within the patience.
HttpTestAnswer Persist(HttpTestClient& client, const std::string& method, const std::string& target,
                       const HttpTestHeaders& headers, const std::string& body,
                       const std::function<void(int status)>& retried = nullptr) {
    const auto until = std::chrono::steady_clock::now() + PATIENCE;
    HttpTestAnswer answer;
    for (int attempt = 0;; ++attempt) {
        const bool sent = client.Send(method, target, headers, body, answer);
        if (sent && answer.status != 429 && answer.status < 500) return answer;
        if (retried) retried(sent ? answer.status : 0);
        if (std::chrono::steady_clock::now() > until) return HttpTestAnswer();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20 * (attempt + 1), 200)));
    }
}

// The servers' logs and variants file, removed however the test ends.
struct ScratchDirectory {
    ScratchDirectory() {
        char pattern[] = "/tmp/quarn-fleet-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// What one player was told, to be held against the database afterwards.
struct PlayerRecord {
    std::string id, token;
    bool forged = false;
    int64_t bestSent = 0; // the lowest accepted time sent
    int forgedStatus = 0;
    int staleStatus = 0;
    std::string staleCopy; // the stored copy a stale write got back
    std::string lastSave;  // the bytes of the last answered write
    int64_t lastVersion = 0;
    int eventsAnswered = 0;
    std::string failure; // the first thing that went wrong, for the report
};

class Fleet {
  public:
    Fleet(int proxyPort, std::vector<std::string> solution)
        : _proxyPort(proxyPort), _solution(std::move(solution)), _records(PLAYERS) {}

    void Run() {
        std::vector<std::thread> players;
        for (int i = 0; i < PLAYERS; ++i)
            players.emplace_back([this, i] { _Play(i); });
        for (std::thread& player : players)
            player.join();
    }
    // Calls answered with a final status so far, to time the faults into the middle of the load.
    int Answered() const { return _answered.load(); }
    // Every try of a creation, the retried ones too.
    int Creations() const { return _creations.load(); }
    const std::vector<PlayerRecord>& Records() const { return _records; }
    std::map<int, int> RetriedStatuses() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _retried;
    }

  private:
    HttpTestAnswer _Persist(HttpTestClient& client, const std::string& method, const std::string& target,
                            const HttpTestHeaders& headers, const std::string& body) {
        const bool creation = target == "/v1/players";
        _creations += creation;
        HttpTestAnswer answer = Persist(client, method, target, headers, body, [this, creation](int status) {
            _creations += creation;
            std::lock_guard<std::mutex> lock(_mutex);
            ++_retried[status];
        });
        ++_answered;
        return answer;
    }

    void _Play(int index) {
        PlayerRecord& me = _records[static_cast<size_t>(index)];
        me.forged = index % 5 == 0;
        const std::string source = "127.0.1." + std::to_string(1 + index % ADDRESSES);
        HttpTestClient client(_proxyPort, 5000, source);
        auto fail = [&me](const std::string& what) {
            if (me.failure.empty()) me.failure = what;
        };
        auto pause = [index] { std::this_thread::sleep_for(std::chrono::milliseconds(20 + index % 7 * 10)); };

        // The key makes a retried creation whose answer was lost give back the same player.
        HttpTestAnswer created = _Persist(client, "POST", "/v1/players",
                                          {{"Idempotency-Key", "fleet-" + std::to_string(index)}}, "");
        if (created.status != 201)
            return fail("create: " + std::to_string(created.status) + " " + created.body);
        const Json::Value player = Parse(created.body);
        me.id = player["player"].asString();
        me.token = player["token"].asString();
        const HttpTestHeaders auth = {{"Authorization", "Bearer " + me.token}};
        pause();

        HttpTestAnswer config = _Persist(client, "GET", "/kelvaro/qrn/config", auth, "");
        if (config.status != 200) fail("config: " + std::to_string(config.status));
        pause();

        const std::string result = std::string("/v1/daily/") + DAY + "/result";
        if (me.forged) {
            std::vector<std::string> shortened(_solution.begin(), _solution.end() - 1);
            me.forgedStatus = _Persist(client, "POST", result, auth, ResultBody(shortened, 90'000)).status;
        } else {
            // Two results, the second faster; a few players share a time, so ties are ranked too.
            for (int64_t time : {int64_t{200'000} + index * 100, int64_t{60'000} + index % 40 * 250}) {
                HttpTestAnswer answer = _Persist(client, "POST", result, auth, ResultBody(_solution, time));
                if (answer.status != 200)
                    fail("result: " + std::to_string(answer.status) + " " + answer.body);
                else
                    me.bestSent = time;
                pause();
            }
        }

        const std::string board = std::string("/v1/boards/daily-") + DAY;
        if (_Persist(client, "GET", board + "?from=1&count=20", {}, "").status != 200) fail("top board");
        pause();

        // Version 1, then 2; a write that still names 1 is stale; then 3 over 2.
        const std::string slot = "/v1/me/saves/main";
        auto write = [&](const std::string& precondition, const std::string& value,
                         const std::string& bytes) {
            HttpTestHeaders headers = auth;
            headers.emplace_back(precondition, value);
            headers.emplace_back("X-Play-Time", std::to_string(bytes.size()));
            return _Persist(client, "PUT", slot, headers, bytes);
        };
        const std::string name = "player " + std::to_string(index);
        const std::vector<std::pair<std::string, std::string>> writes = {
            {"If-None-Match", "*"}, {"If-Match", "\"1\""}, {"If-Match", "\"1\""}, {"If-Match", "\"2\""}};
        for (size_t step = 0; step < writes.size(); ++step) {
            const std::string bytes = name + " save " + std::to_string(step);
            HttpTestAnswer answer = write(writes[step].first, writes[step].second, bytes);
            if (step == 2) {
                me.staleStatus = answer.status;
                me.staleCopy = answer.body;
            } else if (answer.status == 200 || answer.status == 201) {
                me.lastSave = bytes;
                me.lastVersion = std::atoll(answer.Header("etag").c_str() + 1);
            } else {
                fail("save " + std::to_string(step) + ": " + std::to_string(answer.status) + " " +
                     answer.body);
            }
            pause();
        }

        for (int batch = 0; batch < 2; ++batch) {
            std::string events;
            for (int n = 0; n < 5; ++n)
                events += std::string(n ? "," : "") +
                          R"({"name": "level_end", "time_ms": 17, "params": {"n": )" +
                          std::to_string(batch * 5 + n) + "}}";
            const std::string body = R"({"session": "e2e-)" + std::to_string(index) +
                                     R"(", "build": "e2e", "events": [)" + events + "]}";
            if (_Persist(client, "POST", "/v1/events", auth, body).status == 202)
                me.eventsAnswered += 5;
            else
                fail("events");
            pause();
        }

        if (_Persist(client, "GET", board + "?around=me&count=10", auth, "").status != 200) fail("around");
    }

    int _proxyPort;
    std::vector<std::string> _solution;
    std::vector<PlayerRecord> _records;
    std::atomic<int> _answered{0};
    std::atomic<int> _creations{0};
    std::mutex _mutex;
    std::map<int, int> _retried; // status (0: no answer) -> times
};

TEST(ServerFleet, TwoServersBehindNginxKeepEveryAnsweredWriteThroughAKillAndADatabaseRestart) {
    PgCluster& cluster = PgCluster::Shared();
    if (!cluster.Available() || NginxProxy::Program().empty()) {
        const std::string why = !cluster.Available() ? cluster.Why() : "nginx not found";
        if (PgCluster::Required() || NginxProxy::Required()) FAIL() << why << " and QUARN_REQUIRE_SERVICES=1";
        GTEST_SKIP() << why << ", skipped";
    }
    const std::string uri = cluster.NewDatabase();
    const ScratchDirectory scratch;
    const std::string& dir = scratch.path;
    const std::string variants = dir + "/variants.json";
    std::ofstream(variants) << R"({"variants": {"1": {"A": 1}, "2": {"A": 2}}, "assign": [1, 2]})";

    // Both start together: the schema's migration lock lets one of them create it.
    ServerProcess first(uri, variants, dir + "/server1.log"), second(uri, variants, dir + "/server2.log");
    bool secondStarted = false;
    std::thread starting([&] { secondStarted = second.Start(); });
    const bool firstStarted = first.Start();
    starting.join();
    ASSERT_TRUE(firstStarted) << ReadFile(dir + "/server1.log");
    ASSERT_TRUE(secondStarted) << ReadFile(dir + "/server2.log");
    NginxProxy proxy;
    NginxProxyOptions options;
    options.upstreamPorts = {first.Port(), second.Port()};
    ASSERT_TRUE(proxy.Start(options)) << proxy.Why();

    std::vector<std::string> solution;
    for (const levels::Move& move : DailyLevel::Make(*CalendarDate::Parse(DAY)).solution)
        solution.push_back(levels::FormatMove(move));
    ASSERT_GE(solution.size(), 2u);

    Fleet fleet(proxy.Port(), solution);
    std::atomic<bool> loaded{false};
    std::thread load([&] {
        fleet.Run();
        loaded = true;
    });
    // Until that many calls are answered, or the players are done (then the faults come late).
    auto waitFor = [&](int answered) {
        while (fleet.Answered() < answered && !loaded)
            std::this_thread::sleep_for(2ms);
    };
    waitFor(PLAYERS * 3);
    const int atKill = fleet.Answered();
    second.Kill();
    std::this_thread::sleep_for(300ms);
    const auto restarting = std::chrono::steady_clock::now();
    const bool restarted = second.Start();
    const auto restartMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - restarting)
            .count();
    const int atRestart = fleet.Answered();
    // The database goes while the load still runs, however long the restart took.
    waitFor(std::max(PLAYERS * 7, atRestart + PLAYERS / 2));
    const int atStop = fleet.Answered();
    const bool stopped = cluster.Stop();
    std::this_thread::sleep_for(300ms);
    const bool started = cluster.Start();
    const int atStart = fleet.Answered();
    std::cout << "answered at the kill " << atKill << ", the restart " << atRestart << " (" << restartMs
              << " ms)"
              << ", the database's stop " << atStop << ", its start " << atStart << "\n";
    load.join();
    ASSERT_TRUE(restarted) << ReadFile(dir + "/server2.log");
    ASSERT_TRUE(stopped && started) << "the cluster did not restart";

    std::string retried;
    for (const auto& [status, times] : fleet.RetriedStatuses())
        retried += " " + std::to_string(status) + ":" + std::to_string(times);
    RecordProperty("retried", retried);
    std::cout << "retried (status:times, 0 = no answer):" << retried << "; creations tried "
              << fleet.Creations() << "\n";

    PgConnection sql(uri, 5000);
    std::map<std::string, int> players;
    for (const SqlRow& row : sql.Exec("SELECT id FROM players", {}))
        ++players[row.Text(0)];
    std::map<std::string, int64_t> best;
    for (const SqlRow& row : sql.Exec("SELECT player, best_ms FROM daily_results WHERE day = $1",
                                      {CalendarDate::Parse(DAY)->DayNumber()}))
        best[row.Text(0)] = row.Integer(1);
    std::map<std::string, std::pair<int64_t, std::string>> saves;
    for (const SqlRow& row : sql.Exec("SELECT player, version, bytes FROM saves WHERE slot = 'main'", {}))
        saves[row.Text(0)] = {row.Integer(1), row.Text(2)};
    std::map<std::string, int64_t> events;
    for (const SqlRow& row : sql.Exec("SELECT session, count(*) FROM events GROUP BY session", {}))
        events[row.Text(0)] = row.Integer(1);

    // A retried creation whose answer was lost gave back its first player, never a second one.
    EXPECT_EQ(players.size(), static_cast<size_t>(PLAYERS));
    std::set<std::string> ids;
    for (size_t i = 0; i < fleet.Records().size(); ++i) {
        const PlayerRecord& me = fleet.Records()[i];
        SCOPED_TRACE("player " + std::to_string(i));
        ASSERT_EQ(me.failure, "");
        EXPECT_TRUE(ids.insert(me.id).second) << "two players were given one id";
        EXPECT_EQ(players[me.id], 1);
        if (me.forged) {
            EXPECT_EQ(me.forgedStatus, 422);
            EXPECT_EQ(best.count(me.id), 0u) << "a forged result was stored";
        } else {
            EXPECT_EQ(best[me.id], me.bestSent);
        }
        EXPECT_EQ(me.staleStatus, 412);
        EXPECT_EQ(me.staleCopy, "player " + std::to_string(i) + " save 1")
            << "a stale write gets the stored copy";
        EXPECT_EQ(saves[me.id].first, me.lastVersion);
        EXPECT_EQ(saves[me.id].second, me.lastSave);
        EXPECT_EQ(me.lastVersion, 3);
        EXPECT_GE(events["e2e-" + std::to_string(i)], me.eventsAnswered);
        EXPECT_EQ(me.eventsAnswered, 10);
    }

    // Ranks: one more than the number of strictly faster players, so ties share one; the board
    // the servers answer and each player's own row agree with that.
    auto rankOf = [&best](int64_t time) {
        int rank = 1;
        for (const auto& [player, ms] : best)
            rank += ms < time;
        return rank;
    };
    HttpTestClient reader(proxy.Port());
    for (const PlayerRecord& me : fleet.Records()) {
        HttpTestAnswer around =
            Persist(reader, "GET", std::string("/v1/boards/daily-") + DAY + "?around=me&count=10",
                    {{"Authorization", "Bearer " + me.token}}, "");
        ASSERT_EQ(around.status, 200);
        const Json::Value own = Parse(around.body)["me"];
        if (me.forged) {
            EXPECT_TRUE(own.isNull()) << around.body;
        } else {
            EXPECT_EQ(own["rank"].asInt(), rankOf(me.bestSent)) << around.body;
            EXPECT_EQ(own["score"].asInt64(), me.bestSent);
        }
    }
    const HttpTestAnswer top =
        Persist(reader, "GET", std::string("/v1/boards/daily-") + DAY + "?from=1&count=100", {}, "");
    ASSERT_EQ(top.status, 200) << top.body;
    const Json::Value board = Parse(top.body);
    EXPECT_EQ(board["total"].asInt64(), static_cast<int64_t>(best.size()));
    ASSERT_EQ(board["rows"].size(), 100u);
    for (const Json::Value& row : board["rows"])
        EXPECT_EQ(row["rank"].asInt(), rankOf(row["score"].asInt64())) << row["name"].asString();

    proxy.Stop();
}

} // namespace

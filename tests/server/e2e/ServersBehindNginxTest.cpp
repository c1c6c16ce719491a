// Two quarn-server processes on one PostgreSQL behind nginx, driven by 200 simulated players: they
// create themselves, read the configuration, submit daily results (some forged), read boards, write
// saves with conflicting versions and send events, retrying what fails, while one server is killed
// and PostgreSQL restarts. Afterwards the database holds every acknowledged write and nothing forged.
#include "server/store/PgConnection.h"
#include "tests/server/support/PgCluster.h"
#include "tests/tools/config-server/ServerProcess.h"

#include "game/daily/DailyLevel.h"

#include <httplib.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// Passed to both servers as --date, used to build the level here and put into the request paths,
// so all three speak of the same day.
const std::string DAY = "2026-12-26";
constexpr int PLAYERS = 200;
// Players 0 to 19 forge and 20 to 199 play honestly, so 180 players should end up with a stored
// result.
constexpr int FORGERS = 20; // the first players send only forged solutions

// Asks the kernel for an unused loopback port: sin_port stays zero, bind picks a number and
// getsockname reads it back. The socket is closed before returning so that nginx can bind the port
// itself. nginx needs a number written into its configuration, while the servers listen on port 0
// and report theirs through Port().
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// Gives the first executable nginx of the two usual places, or an empty string, which the test
// turns into a skip or a failure.
std::string Nginx() {
    for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// The body of a daily result: the moves as text in playing order and the claimed time. Honest and
// forged results are both built here, so they differ only in what is passed in.
std::string Result(const std::vector<std::string>& moves, int64_t timeMs) {
    Json::Value body(Json::objectValue);
    body["moves"] = Json::Value(Json::arrayValue);
    for (const std::string& move : moves)
        body["moves"].append(move);
    body["time_ms"] = Json::Int64(timeMs);
    return Json::FastWriter().write(body);
}

// A player's client: every call retried while the way to the database is down (no answer, 502,
// 503, 504), as the game's queue does.
struct Player {
    explicit Player(int port) : http("127.0.0.1", port) {
        http.set_connection_timeout(2, 0);
        http.set_read_timeout(5, 0);
    }
    httplib::Result Call(const std::string& method, const std::string& path, const std::string& body = "",
                         httplib::Headers headers = {}) {
        // Added once before the loop, so a retried call carries a single Authorization header. The
        // token is empty until the player has been created, and the creating call goes without it.
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        for (int attempt = 0;; ++attempt) {
            httplib::Result result = method == "GET" ? http.Get(path, headers)
                                     : method == "PUT"
                                         ? http.Put(path, headers, body, "application/octet-stream")
                                         : http.Post(path, headers, body, "application/json");
            // 429 means the server itself asks for patience, so the wait is the whole seconds of
            // its Retry-After header instead of the usual 50 ms.
            const bool told = result && result->status == 429;
            const bool retry =
                told || !result || result->status == 502 || result->status == 503 || result->status == 504;
            // Any other status is an answer and goes back to the caller, including 412 and 422,
            // which the test expects. After 201 tries, at least ten seconds with the short waits,
            // the last result is returned as it is and may hold no response, so callers test it
            // before reading the status.
            if (!retry || attempt == 200) return result;
            std::this_thread::sleep_for(
                told ? std::chrono::seconds(std::stoi(result->get_header_value("Retry-After")))
                     : std::chrono::milliseconds(50));
        }
    }
    httplib::Client http;
    std::string token, id;
};

TEST(ServersBehindNginx, TwoHundredPlayersLoseNothingAcknowledgedThroughAKillAndARestart) {
    PgCluster& cluster = PgCluster::Shared();
    const std::string nginx = Nginx();
    // The cluster's own reason comes before a missing nginx. Where the services are required the
    // test fails, elsewhere it is skipped.
    std::string missing = !cluster.Available() ? cluster.Why() : nginx.empty() ? "nginx not found" : "";
    if (!missing.empty()) {
        if (PgCluster::Required()) FAIL() << "required service missing: " << missing;
        GTEST_SKIP() << "skipped: " << missing;
    }
    // Declared before the servers and the proxy, so it is destroyed after them and their files
    // outlive the processes that use them.
    TempDirectory dir;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a server reads it.
    std::ofstream(dir.File("variants.json"))
        << R"({"variants": {"1": {"A": 1}, "2": {"A": 2}}, "assign": [1, 2]})";
    const std::string uri = cluster.NewDatabase();
    // Both servers get the same database, day and variants and differ only in name and in the port
    // they are given, so nginx may send any call to either of them.
    auto server = [&](const std::string& name) {
        return std::make_unique<ServerProcess>(
            dir, name,
            ServerProcess::Command{{QUARN_SERVER_PATH, "--store", uri, "--listen", "127.0.0.1:0", "--date",
                                    DAY, "--variants", dir.File("variants.json"), "--achievements",
                                    QUARN_ACHIEVEMENTS_SOURCE, "--trusted-proxy", "127.0.0.1",
                                    "--store-threads", "4", "--max-seconds", "120"}});
    };
    auto a = server("a");
    auto b = server("b");
    ASSERT_GT(a->Port(), 0) << a->Log();
    ASSERT_GT(b->Port(), 0) << b->Log();

    const int port = FreePort();
    // nginx does not create the directory of its error log, so it has to exist before the start.
    std::filesystem::create_directories(dir.File("nginx/logs"));
    // nginx stays in the foreground as one process, so the child started below is the one that
    // serves. One failed try takes a server out of the choice for a second. proxy_next_upstream
    // hands a failed call to the other server, but nginx does not repeat a POST that was already
    // sent, so such a call comes back as an error and Player::Call retries it. The upstream
    // keepalive needs HTTP/1.1 and the emptied Connection header.
    std::ofstream(dir.File("nginx/nginx.conf"))
        << "daemon off; master_process off; error_log " << dir.File("nginx/logs/error.log") << ";\n"
        << "pid " << dir.File("nginx/nginx.pid") << ";\nevents { worker_connections 1024; }\n"
        << "http {\n access_log off;\n client_body_temp_path " << dir.File("nginx/body") << ";\n"
        << " proxy_temp_path " << dir.File("nginx/proxy") << ";\n"
        << " upstream quarn { least_conn; server 127.0.0.1:" << a->Port()
        << " max_fails=1 fail_timeout=1s; server 127.0.0.1:" << b->Port()
        << " max_fails=1 fail_timeout=1s; keepalive 32; }\n"
        << " server {\n  listen 127.0.0.1:" << port
        << ";\n  client_header_timeout 2s; client_body_timeout 2s;\n"
        << "  client_max_body_size 300k;\n"
        << "  location / { proxy_pass http://quarn; proxy_http_version 1.1; proxy_set_header Connection "
           "\"\";\n"
        << "   proxy_set_header X-Forwarded-For $remote_addr; proxy_next_upstream error timeout http_503; "
           "}\n }\n}\n";
    ServerProcess proxy(
        dir, "nginx",
        ServerProcess::Command{{nginx, "-p", dir.File("nginx"), "-c", dir.File("nginx/nginx.conf")}, false});
    // nginx says nothing when it listens: wait for its port.
    for (int i = 0; i < 100 && !httplib::Client("127.0.0.1", port).Get("/v1/health"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(httplib::Client("127.0.0.1", port).Get("/v1/health"))
        << Slurp(dir.File("nginx/logs/error.log"));

    std::vector<std::string> solution;
    for (const levels::Move& move : DailyLevel::Make(*CalendarDate::Parse(DAY)).solution)
        solution.push_back(levels::FormatMove(move));
    // The right solution without its last move: each move in it is genuine, and only the end is
    // missing.
    std::vector<std::string> forged = solution;
    forged.pop_back();

    // What one player was told by the servers, compared with the tables at the end. A field keeps
    // its default when the matching answer never came.
    struct Acknowledged {
        std::string id;
        int64_t bestMs = 0;
        int64_t saveVersion = 0;
        std::string saveBytes;
        int events = 0;
        bool forgedRefused = false;
    };
    // Sized before the threads start, so references into it stay valid. Each thread writes only
    // its own element and the main thread reads after joining, so no lock is needed.
    std::vector<Acknowledged> acked(PLAYERS);
    // progress sums the steps of all players, up to four each: created, result sent, save merged,
    // events sent.
    std::atomic<int> progress = 0, unexpected = 0;
    std::mutex failures;
    std::vector<std::string> failureNotes;
    // Counts every unexpected answer but keeps only the first ten texts, so the message stays
    // readable. It returns nothing, which lets a player's thread leave with "return note(...)".
    auto note = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(failures);
        ++unexpected;
        if (failureNotes.size() < 10) failureNotes.push_back(text);
    };
    std::vector<std::thread> players;
    for (int p = 0; p < PLAYERS; ++p) {
        // p is captured by value because the loop changes it while the threads run.
        players.emplace_back([&, p] {
            Player player(port);
            Acknowledged& mine = acked[p];
            auto created = player.Call("POST", "/v1/players");
            if (!created || created->status != 201)
                return note("create " + std::to_string(created ? created->status : 0));
            Json::Value body;
            Json::Reader().parse(created->body, body);
            player.token = body["token"].asString();
            mine.id = body["player"].asString();
            ++progress;
            auto config = player.Call("GET", "/kelvaro/qrn/config?_ID_ADS=0");
            if (!config || config->status != 200) note("config");
            if (p < FORGERS) {
                auto refused = player.Call("POST", "/v1/daily/" + DAY + "/result", Result(forged, 60'000));
                // A wrong answer is not noted here; it shows up when the refusals are counted
                // against FORGERS.
                mine.forgedRefused = refused && refused->status == 422;
            } else {
                // The second time is ten seconds better, so the last accepted one is also the
                // best: player 20 sends 88000 and then 78000. The step of 100 ms per player keeps
                // the final times of all players different.
                for (int64_t time : {90'000 - p * 100, 80'000 - p * 100}) {
                    auto accepted =
                        player.Call("POST", "/v1/daily/" + DAY + "/result", Result(solution, time));
                    if (accepted && accepted->status == 200)
                        mine.bestMs = time;
                    else
                        note("result " + std::to_string(accepted ? accepted->status : 0));
                }
            }
            ++progress;
            // Forgers ask too, so the board has to answer 200 even for a player without a result
            // on it.
            auto board = player.Call("GET", "/v1/boards/daily-" + DAY + "?around=me");
            if (!board || board->status != 200) note("board");
            // Two devices write over version 1: one wins, the other is told and writes again.
            const std::string base = "save " + std::to_string(p);
            // "If-None-Match: *" writes only if the slot is still empty. Both 201 and 200 pass,
            // since Call may have sent the same save more than once.
            auto first = player.Call("PUT", "/v1/me/saves/main", base, {{"If-None-Match", "*"}});
            if (!first || (first->status != 201 && first->status != 200))
                return note("save create " + std::to_string(first ? first->status : 0) + " " +
                            (first ? first->body : ""));
            std::string version = first->get_header_value("ETag");
            // Both writes name the version of the first save and go out one after the other, so
            // left has to win with 200 and right has to get 412.
            auto left = player.Call("PUT", "/v1/me/saves/main", base + " left", {{"If-Match", version}});
            auto right = player.Call("PUT", "/v1/me/saves/main", base + " right", {{"If-Match", version}});
            if (!left || !right || left->status != 200 || right->status != 412) {
                note("conflict " + std::to_string(left ? left->status : 0) + " " +
                     std::to_string(right ? right->status : 0));
                return;
            }
            // The refusal carries the ETag of the save that won, so the player can write over it
            // without reading it first.
            auto merged = player.Call("PUT", "/v1/me/saves/main", base + " merged",
                                      {{"If-Match", right->get_header_value("ETag")}});
            if (!merged || merged->status != 200)
                return note("merged " + std::to_string(merged ? merged->status : 0) + " " +
                            (merged ? merged->body : ""));
            mine.saveBytes = base + " merged";
            // The ETag is a number in quotes: substr drops the opening quote and stoll stops at
            // the closing one, so "3" in quotes gives 3.
            mine.saveVersion = std::stoll(merged->get_header_value("ETag").substr(1));
            ++progress;
            auto events = player.Call(
                "POST", "/v1/events",
                R"({"session": "s", "build": "e2e", "events": [{"name": "level_end", "params": {"level_name": "pack1:1", "success": 0}}]})");
            if (events && events->status == 202) mine.events = 1;
            ++progress;
        });
    }
    // Mid-load: one server dies at once, then the database restarts.
    while (progress < PLAYERS)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Reached after 200 steps in total, not when every player has done the first one. From here on
    // only b serves, so whatever a acknowledged must already be in the database.
    a->Kill();
    while (progress < 2 * PLAYERS)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(cluster.Stop());
    // Keeps the database away long enough for players to run into it; Call tries again every 50
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(cluster.Start());
    for (std::thread& player : players)
        player.join();
    std::string notes;
    for (const std::string& text : failureNotes)
        notes += text + "; ";
    EXPECT_EQ(unexpected, 0) << notes;

    // Reads the tables directly, past the servers, so the check does not depend on what they
    // report.
    PgConnection sql(uri);
    std::map<std::string, int64_t> best;
    for (const SqlRow& row : sql.Exec("SELECT player, best_ms FROM daily_results", {}))
        best[row.Text(0)] = row.Integer(1);
    int forgers = 0;
    for (int p = 0; p < PLAYERS; ++p) {
        const Acknowledged& mine = acked[p];
        ASSERT_FALSE(mine.id.empty()) << p;
        EXPECT_EQ(sql.Exec("SELECT count(*) FROM players WHERE id = $1", {mine.id}).at(0).Integer(0), 1);
        if (p < FORGERS) {
            forgers += mine.forgedRefused;
            EXPECT_EQ(best.count(mine.id), 0u) << "a forged result is stored";
            continue;
        }
        // A player without a row reads as 0 here, which differs from any accepted time.
        EXPECT_EQ(best[mine.id], mine.bestMs) << p;
        SqlRows save =
            sql.Exec("SELECT version, bytes FROM saves WHERE player = $1 AND slot = 'main'", {mine.id});
        ASSERT_EQ(save.size(), 1u) << p;
        EXPECT_EQ(save[0].Integer(0), mine.saveVersion);
        EXPECT_EQ(save[0].Text(1), mine.saveBytes);
        // Only a lower bound: a post repeated after a lost answer may leave more events than were
        // acknowledged.
        EXPECT_GE(sql.Exec("SELECT count(*) FROM events WHERE player = $1", {mine.id}).at(0).Integer(0),
                  mine.events);
    }
    EXPECT_EQ(forgers, FORGERS);
    // The board through nginx ranks exactly as the stored times do.
    Player reader(port);
    Json::Value board;
    Json::Reader().parse(reader.Call("GET", "/v1/boards/daily-" + DAY + "?from=1&count=100")->body, board);
    std::vector<int64_t> times;
    for (const auto& [id, time] : best)
        times.push_back(time);
    std::sort(times.begin(), times.end());
    EXPECT_EQ(board["total"].asInt64(), static_cast<int64_t>(times.size()));
    // Checks the rows that came, at most the 100 asked for, while the total above covers all
    // stored results.
    for (Json::ArrayIndex i = 0; i < board["rows"].size(); ++i) {
        const int64_t score = board["rows"][i]["score"].asInt64();
        EXPECT_EQ(score, times[i]);
        // The rank is one more than the number of strictly better times, so equal times would
        // share it: 60100, 60200, 60200, 60300 rank 1, 2, 2, 4.
        EXPECT_EQ(board["rows"][i]["rank"].asInt64(),
                  1 + std::lower_bound(times.begin(), times.end(), score) - times.begin());
    }
}

} // namespace

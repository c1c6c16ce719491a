// quarn-server as it runs: the program on a loopback port, over its embedded store and over a
// PostgreSQL cluster shared by two processes.
#include "tests/server/support/PgCluster.h"
#include "tests/tools/config-server/ServerProcess.h"

#include "game/daily/DailyLevel.h"

#include <httplib.h>
#include <json/json.h>

#include <gtest/gtest.h>

namespace {

// Passed to the server as --date and used to build the solution and the board paths, so the level
// the server serves and the moves a test sends belong to the same day whatever the real date is.
// Solution dereferences the parsed date without a check, so the text must stay a valid date.
const std::string DAY = "2026-12-26";

// Wraps an HTTP client for one server process. A request that gets no response yields an empty
// Result, so a test must check it before reading status or body, or go through Parse, which
// accepts an empty one.
struct Client {
    explicit Client(int port) : http("127.0.0.1", port) { http.set_read_timeout(5, 0); }
    httplib::Result Post(const std::string& path, const std::string& body, const std::string& token = "") {
        return http.Post(path, Headers(token), body, "application/json");
    }
    httplib::Result Get(const std::string& path, const std::string& token = "") {
        return http.Get(path, Headers(token));
    }
    // An empty token sends no Authorization header at all, rather than a "Bearer " with nothing
    // behind it. That is how the tests create players and read public boards.
    static httplib::Headers Headers(const std::string& token) {
        return token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + token}};
    }
    httplib::Client http;
};

// An empty result leaves the null value, on which a looked-up member reads as "" or 0. A failed
// request therefore shows up as a failed comparison in the caller instead of a dereferenced empty
// result.
Json::Value Parse(const httplib::Result& result) {
    Json::Value root;
    if (result) Json::Reader().parse(result->body, root);
    return root;
}

// Builds the body of a result by generating the level of DAY and sending its own solution, so the
// moves fit that level. Only the time differs between calls, and it alone decides the order on the
// board.
std::string Solution(int64_t timeMs) {
    Json::Value body(Json::objectValue);
    body["moves"] = Json::Value(Json::arrayValue);
    for (const levels::Move& move : DailyLevel::Make(*CalendarDate::Parse(DAY)).solution)
        body["moves"].append(levels::FormatMove(move));
    body["time_ms"] = Json::Int64(timeMs);
    return Json::FastWriter().write(body);
}

// Builds the command line for a normal server run. Port 0 lets the system pick a free port, so
// servers of several tests or of one test never collide, and the tests learn the number from
// Port().
std::vector<std::string> Args(const std::string& store, const TempDirectory& dir,
                              std::vector<std::string> more = {}) {
    // rfind with position 0 can match only at the start, so it works as a prefix test. A
    // PostgreSQL URI or a "host=" connection string goes to --store, and anything else is taken as
    // a directory for --data.
    std::vector<std::string> args = {
        QUARN_SERVER_PATH,
        store.rfind("postgresql", 0) == 0 || store.rfind("host=", 0) == 0 ? "--store" : "--data",
        store,
        "--listen",
        "127.0.0.1:0",
        "--date",
        DAY,
        "--variants",
        dir.File("variants.json"),
        "--achievements",
        QUARN_ACHIEVEMENTS_SOURCE,
        "--max-seconds",
        "60"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Must run before a server is started with Args, which names this file. The assign list is the
// turn in which new players get variants: 1, 2, then 1 again. The temporary stream closes at the
// end of the statement, so the file is complete on return.
void WriteVariants(const TempDirectory& dir) {
    std::ofstream(dir.File("variants.json"))
        << R"({"variants": {"1": {"A": 1}, "2": {"A": 2}}, "assign": [1, 2]})";
}

TEST(QuarnServer, HelpNamesEveryOption) {
    TempDirectory dir;
    // The process name also names its output file: "help" is read back from help.out, as "copy" is
    // from copy.out further down.
    ServerProcess help(dir, "help", ServerProcess::Command{{QUARN_SERVER_PATH, "--help"}});
    const std::string text = Slurp(dir.File("help.out"));
    for (const char* option :
         {"--data", "--store", "--listen", "--web", "--variants", "--game", "--achievements", "--date",
          "--trusted-proxy", "--threads", "--store-threads", "--store-queue", "--statement-timeout",
          "--max-connections", "--max-seconds", "--copy-to"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    ServerProcess wrong(dir, "wrong", ServerProcess::Command{{QUARN_SERVER_PATH, "--listen", "127.0.0.1:0"}});
    EXPECT_EQ(wrong.ExitStatus(), 2) << "neither --data nor --store";
}

TEST(QuarnServer, TheEmbeddedStoreKeepsWhatItAcknowledgedAcrossAKill) {
    TempDirectory dir;
    WriteVariants(dir);
    std::filesystem::create_directories(dir.File("web"));
    std::ofstream(dir.File("web/index.html")) << "<title>Quarn</title>";
    std::string token;
    {
        // The inner scope ends the first process object before the second server opens the same
        // data directory.
        ServerProcess server(dir, "first",
                             ServerProcess::Command{Args(dir.File("data"), dir, {"--web", dir.File("web")})});
        ASSERT_GT(server.Port(), 0) << server.Log();
        Client client(server.Port());
        auto created = client.Post("/v1/players", "");
        ASSERT_TRUE(created);
        ASSERT_EQ(created->status, 201);
        token = Parse(created)["token"].asString();
        auto result = client.Post("/v1/daily/" + DAY + "/result", Solution(45'000), token);
        ASSERT_EQ(result->status, 200) << result->body;
        // "If-None-Match: *" lets the PUT succeed only while no such save exists, so it is a
        // create and answers 201.
        httplib::Headers create = {{"Authorization", "Bearer " + token}, {"If-None-Match", "*"}};
        EXPECT_EQ(
            client.http
                .Put("/v1/me/saves/main", create, std::string(256 * 1024, 's'), "application/octet-stream")
                ->status,
            201);
        // One byte over the 262,144 accepted above. A server may refuse the body and close before
        // the client has sent all of it, which the client sees as a failed request, so either that
        // or a 413 passes.
        auto oversized = client.http.Put("/v1/me/saves/big", create, std::string(256 * 1024 + 1, 's'),
                                         "application/octet-stream");
        EXPECT_TRUE(!oversized || oversized->status == 413);
        auto page = client.Get("/");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->body, "<meta name=\"quarn-online-url\" content=\"/\">\n<title>Quarn</title>")
            << "the page and the API on one origin, the page marked as this server's";
        EXPECT_EQ(Parse(client.Get("/v1/health"))["store"].asString(), "sqlite");
        // Comes after the answers were received, so whatever the second process finds had to be
        // stored by the time the first one answered.
        server.Kill();
    }
    ServerProcess again(dir, "second", ServerProcess::Command{Args(dir.File("data"), dir)});
    ASSERT_GT(again.Port(), 0) << again.Log();
    Client client(again.Port());
    // The token was issued by the first process, so "around=me" also shows that the player and the
    // device survived, not only the result. The score of a daily board is the submitted time in
    // milliseconds.
    Json::Value board = Parse(client.Get("/v1/boards/daily-" + DAY + "?around=me", token));
    EXPECT_EQ(board["total"].asInt(), 1);
    EXPECT_EQ(board["me"]["score"].asInt(), 45'000);
    EXPECT_EQ(client.Get("/v1/me/saves/main", token)->body.size(), 256u * 1024);
}

// Runs two servers on one database, then takes away first one server and then the database itself.
// The later steps depend on the earlier ones: the results sent with tokens 1 and 2 are the two
// rows expected at the end.
TEST(QuarnServer, TwoProcessesShareOnePostgresAndOutliveItsRestart) {
    PgCluster& cluster = PgCluster::Shared();
    if (!cluster.Available()) {
        if (PgCluster::Required()) FAIL() << "required service missing: " << cluster.Why();
        GTEST_SKIP() << "skipped: " << cluster.Why();
    }
    TempDirectory dir;
    WriteVariants(dir);
    const std::string uri = cluster.NewDatabase();
    // Both start at once on an empty database: the migration runs once, under its lock.
    ServerProcess a(dir, "a", ServerProcess::Command{Args(uri, dir, {"--store-threads", "2"})});
    ServerProcess b(dir, "b", ServerProcess::Command{Args(uri, dir, {"--store-threads", "2"})});
    ASSERT_GT(a.Port(), 0) << a.Log();
    ASSERT_GT(b.Port(), 0) << b.Log();
    Client first(a.Port()), second(b.Port());
    EXPECT_EQ(Parse(second.Get("/v1/health"))["store"].asString(), "postgresql");

    // One turn of variants for both processes.
    std::vector<int> variants;
    // Runs parallel to variants. Even indexes were created through the first server and odd ones
    // through the second, which the requests below rely on to use a token on the other process.
    std::vector<std::string> tokens;
    // Alternates between the servers. The expected 1, 2, 1, 2 needs a turn kept in the shared
    // database; a turn kept by each process would give 1, 1, 2, 2.
    for (int i = 0; i < 4; ++i) {
        Json::Value player = Parse((i % 2 ? second : first).Post("/v1/players", ""));
        variants.push_back(player["variant"].asInt());
        tokens.push_back(player["token"].asString());
    }
    EXPECT_EQ(variants, (std::vector<int>{1, 2, 1, 2}));
    // Token 1 was issued by the second server and is used on the first; the check that follows
    // goes the other way with token 0.
    ASSERT_EQ(first.Post("/v1/daily/" + DAY + "/result", Solution(30'000), tokens[1])->status, 200);
    EXPECT_EQ(Parse(second.Get("/v1/me", tokens[0]))["variant"].asInt(), 1)
        << "a player made on one is known on the other";

    // Token 2 was issued by the server that is killed here, so the survivor must know the player
    // from the database alone.
    a.Kill();
    EXPECT_EQ(second.Post("/v1/daily/" + DAY + "/result", Solution(20'000), tokens[2])->status, 200);

    ASSERT_TRUE(cluster.Stop());
    // The process has to stay up without its database: the request must still be answered, with a
    // 503 and a Retry-After that mark the outage as temporary.
    auto down = second.Get("/v1/health");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_FALSE(down->get_header_value("Retry-After").empty());
    ASSERT_TRUE(cluster.Start());
    // Each worker finds its session lost once and connects again.
    int status = 0;
    // Allows 20 tries with 100 ms between them, about two seconds of waiting plus the requests. A
    // request without a response counts as status 0 and is tried again.
    for (int attempt = 0; attempt < 20 && status != 200; ++attempt) {
        auto health = second.Get("/v1/health");
        status = health ? health->status : 0;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
    Json::Value board;
    // One healthy answer does not prove that both store threads are connected again, so the read
    // is repeated. An answer without a total reads as 0 and keeps the loop going.
    for (int attempt = 0; attempt < 5 && board["total"].asInt() != 2; ++attempt)
        board = Parse(second.Get("/v1/boards/daily-" + DAY));
    // The two rows are 30,000 from token 1 and 20,000 from token 2. The lower time comes first.
    EXPECT_EQ(board["total"].asInt(), 2) << "nothing acknowledged was lost";
    EXPECT_EQ(board["rows"][0]["score"].asInt(), 20'000);
}

} // namespace

namespace {

// Fills an embedded store through a running server, copies it with a separate run of the program,
// and reads it through a server on PostgreSQL. The embedded server's scope closes before the copy
// starts, so the two do not work on the directory together.
TEST(QuarnServer, CopyToMovesTheEmbeddedStoreToPostgres) {
    PgCluster& cluster = PgCluster::Shared();
    if (!cluster.Available()) {
        if (PgCluster::Required()) FAIL() << "required service missing: " << cluster.Why();
        GTEST_SKIP() << "skipped: " << cluster.Why();
    }
    TempDirectory dir;
    WriteVariants(dir);
    std::string token;
    {
        ServerProcess embedded(dir, "embedded", ServerProcess::Command{Args(dir.File("data"), dir)});
        ASSERT_GT(embedded.Port(), 0) << embedded.Log();
        Client client(embedded.Port());
        token = Parse(client.Post("/v1/players", ""))["token"].asString();
        ASSERT_EQ(client.Post("/v1/daily/" + DAY + "/result", Solution(41'000), token)->status, 200);
    }
    const std::string uri = cluster.NewDatabase();
    // With --copy-to the program is expected to finish by itself with status 0 instead of serving.
    // The target has to be a new database, since a store that holds data is refused.
    ServerProcess copy(
        dir, "copy",
        ServerProcess::Command{{QUARN_SERVER_PATH, "--data", dir.File("data"), "--copy-to", uri}});
    EXPECT_EQ(copy.ExitStatus(), 0) << copy.Log();
    EXPECT_NE(Slurp(dir.File("copy.out")).find("copied"), std::string::npos);
    ServerProcess moved(dir, "moved", ServerProcess::Command{Args(uri, dir)});
    ASSERT_GT(moved.Port(), 0) << moved.Log();
    // The token came from the embedded server, so this read works only if the token hashes moved
    // along with the results.
    Json::Value board = Parse(Client(moved.Port()).Get("/v1/boards/daily-" + DAY + "?around=me", token));
    EXPECT_EQ(board["me"]["score"].asInt(), 41'000);
}

} // namespace

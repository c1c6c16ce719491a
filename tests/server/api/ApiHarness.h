/*
 * Runs the API inside the test process, on a SQLite database in memory, a variants file in a fresh
 * temporary directory and a clock the test sets. The constructor builds the store pool, the
 * context and the API, each from the one before, and the destructor takes them down in reverse.
 * Call() turns a method and a target into a request, hands it to the API and blocks until the
 * answer arrives; As() and Player() go through it. Rows() and Sql() reach the same database over
 * the harness's own connection, past the API and its queue.
 */
#pragma once

#include "server/api/Api.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStore.h"

#include "game/daily/DailyLevel.h"

#include <json/json.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The API over an in-memory SQLite store and no socket: a request goes in, the answer comes back
// from the store's worker thread.
class ApiHarness {
  public:
    // 2026-12-26 12:00 UTC.
    static constexpr int64_t NOON_MS = 1'798'286'400'000;

    static constexpr const char* VARIANTS =
        R"({"variants": {"1": {"A": 1}, "2": {"A": 2}}, "assign": [1, 2]})";

    explicit ApiHarness(ApiLimits limits = {}, size_t queue = 64, const std::string& variants = VARIANTS) {
        // With cache=shared, connections in one process that use the same name share one database.
        // The serial (file:api1, file:api2, ...) keeps one harness from seeing another's rows.
        static std::atomic<int> serial = 0;
        _uri = "file:api" + std::to_string(++serial) + "?mode=memory&cache=shared";
        _keeper = std::make_unique<SqliteConnection>(_uri); // keeps the memory database alive
        char pattern[] = "/tmp/quarn-api-XXXXXX";
        _dir = mkdtemp(pattern);
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the context is given its path.
        std::ofstream(_dir / "variants.json") << variants;
        std::string error;
        auto catalogue = AchievementCatalogue::Load(QUARN_ACHIEVEMENTS_SOURCE, error);
        _pool = std::make_unique<StorePool>([uri = _uri] { return std::make_unique<SqliteStore>(uri); }, 1,
                                            queue);
        // The lambda reads now at each call, so a test moves the API's time by assigning to it.
        _context = std::make_unique<ApiContext>(
            *_pool, [this] { return now.load(); }, *catalogue, (_dir / "variants.json").string(), "qrn",
            limits);
        _api = std::make_unique<Api>(*_context);
    }
    std::string VariantsPath() const { return (_dir / "variants.json").string(); }
    // Reverse order of construction: the API was built on the context and the context on the pool.
    // The keeper goes after all three, being a member destroyed once this body is done. The error
    // code keeps a failed removal from throwing out of a destructor.
    ~ApiHarness() {
        _api.reset();
        _context.reset();
        _pool.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    HttpResponse Call(const std::string& method, const std::string& target, const std::string& body = "",
                      std::vector<std::pair<std::string, std::string>> headers = {},
                      const std::string& address = "198.51.100.7") {
        HttpRequest request;
        request.method = method;
        const size_t question = target.find('?');
        // Without a '?' the position is npos, and substr(0, npos) is the whole target.
        // "/v1/boards/daily-streak?from=0" gives that path and the query "from=0".
        request.path = target.substr(0, question);
        request.query = question == std::string::npos ? "" : target.substr(question + 1);
        request.headers = std::move(headers);
        request.body = body;
        request.clientAddress = address;
        // The callback holds this local by reference, so the function has to wait for the answer
        // before it returns. The API must answer exactly once: with no answer the test hangs, and
        // a second set_value() throws.
        std::promise<HttpResponse> answered;
        auto future = answered.get_future();
        _api->Handle(request,
                     [&answered](HttpResponse response) { answered.set_value(std::move(response)); });
        return future.get();
    }
    // A call with the player's token.
    HttpResponse As(const std::string& token, const std::string& method, const std::string& target,
                    const std::string& body = "",
                    std::vector<std::pair<std::string, std::string>> headers = {}) {
        headers.emplace_back("authorization", "Bearer " + token);
        return Call(method, target, body, std::move(headers));
    }

    struct NewPlayer {
        std::string id, token, name;
        int32_t variant = 0;
    };
    // Does not look at the status: a field absent from the answer reads as an empty string, or as
    // variant 0.
    NewPlayer Player(const std::string& body = "") {
        HttpResponse response = Call("POST", "/v1/players", body);
        Json::Value json = Parse(response);
        return {json["player"].asString(), json["token"].asString(), json["name"].asString(),
                json["variant"].asInt()};
    }

    static Json::Value Parse(const HttpResponse& response) {
        Json::Value root;
        Json::Reader().parse(response.body, root);
        return root;
    }
    // Compares names exactly, case included. The first match wins, and an absent header gives an
    // empty string.
    static std::string Header(const HttpResponse& response, const std::string& name) {
        for (const auto& [key, value] : response.headers)
            if (key == name) return value;
        return "";
    }

    // Rows of every table, to show a refused call changed nothing.
    std::map<std::string, int64_t> Rows() {
        // Counts only, so a row changed in place leaves the map as it was.
        std::map<std::string, int64_t> rows;
        for (const char* table : {"players", "devices", "link_codes", "saves", "save_history",
                                  "daily_results", "streaks", "achievements", "counters", "events"})
            rows[table] = _keeper->Exec(std::string("SELECT count(*) FROM ") + table, {}).at(0).Integer(0);
        return rows;
    }
    SqlConnection& Sql() { return *_keeper; }

    // The moves of a shortest solution of the day, as the game sends them.
    static std::vector<std::string> Solution(const CalendarDate& date) {
        std::vector<std::string> moves;
        for (const levels::Move& move : DailyLevel::Make(date).solution)
            moves.push_back(levels::FormatMove(move));
        return moves;
    }
    static std::string ResultBody(const std::vector<std::string>& moves, int64_t timeMs) {
        Json::Value body(Json::objectValue);
        // Made an array before the loop, so that an empty solution is sent as [] and not as a
        // missing or null field.
        body["moves"] = Json::Value(Json::arrayValue);
        for (const std::string& move : moves)
            body["moves"].append(move);
        body["time_ms"] = Json::Int64(timeMs);
        return Json::FastWriter().write(body);
    }

    std::atomic<int64_t> now = NOON_MS;

  private:
    std::string _uri;
    std::unique_ptr<SqliteConnection> _keeper;
    std::filesystem::path _dir;
    std::unique_ptr<StorePool> _pool;
    std::unique_ptr<ApiContext> _context;
    std::unique_ptr<Api> _api;
};

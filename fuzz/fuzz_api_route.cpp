// Requests into the game server's routes and handlers, over an in-memory store: the input is a
// request written plainly (a line "METHOD TARGET", header lines "name: value", an empty line, the
// body); "TOKEN" anywhere stands for a real player's token, so the player's calls are reached too.
// Every request gets exactly one answer, of a status the API gives, and every refusal of a /v1 call
// is a JSON object with its "error" and "message".
#include "server/api/Api.h"
#include "server/store/SqliteStore.h"

#include <json/json.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <set>
#include <string>

namespace {

// Unlike assert, this still checks when NDEBUG is defined.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Members are destroyed in reverse order, so api goes before the context and pool it was built on.
struct Server {
    Server() {
        // A ":memory:" SQLite database belongs to its own connection, so each store made here
        // starts empty.
        pool = std::make_unique<StorePool>([] { return std::make_unique<SqliteStore>(":memory:"); }, 1, 16);
        std::string error;
        auto achievements =
            AchievementCatalogue::Parse(R"([{"id": "lessons", "steps": 4}, {"id": "quick"}])", error);
        // The clock returns a constant, so an input does not depend on the time of day it runs.
        context = std::make_unique<ApiContext>(
            *pool, [] { return int64_t{1'798'286'400'000}; }, *achievements, "", "qrn", ApiLimits{});
        api = std::make_unique<Api>(*context);
        HttpRequest create;
        create.method = "POST";
        create.path = "/v1/players";
        create.clientAddress = "192.0.2.1";
        Json::Value player;
        Json::Reader().parse(Send(create).body, player);
        token = player["token"].asString();
    }
    // Waits for the answer, so a request that is never answered hangs here. The promise and
    // counter are shared with the callback, which keeps them alive after Send returns: a late
    // second answer still reaches the count check and aborts.
    HttpResponse Send(const HttpRequest& request) {
        auto answered = std::make_shared<std::promise<HttpResponse>>();
        auto count = std::make_shared<int>(0);
        auto future = answered->get_future();
        api->Handle(request, [answered, count](HttpResponse response) {
            Check(++*count == 1);
            answered->set_value(std::move(response));
        });
        return future.get();
    }
    std::unique_ptr<StorePool> pool;
    std::unique_ptr<ApiContext> context;
    std::unique_ptr<Api> api;
    std::string token;
};

std::string Replaced(std::string text, const std::string& token) {
    // The search resumes after the inserted token, so text inside the token is never replaced
    // again.
    for (size_t at = text.find("TOKEN"); at != std::string::npos; at = text.find("TOKEN", at + token.size()))
        text.replace(at, 5, token);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built at the first input and kept for the process, so what one request stores is still there
    // for the next.
    static Server server;
    const std::string input = Replaced(std::string(reinterpret_cast<const char*>(data), size), server.token);
    HttpRequest request;
    request.clientAddress = "198.51.100.4";
    size_t line = input.find('\n');
    const std::string first = input.substr(0, line);
    // "GET /v1/x?a=1" gives method "GET", path "/v1/x" and query "a=1". Without a space the whole
    // line is the method and the target is "/".
    const size_t space = first.find(' ');
    request.method = first.substr(0, space);
    const std::string target = space == std::string::npos ? "/" : first.substr(space + 1);
    const size_t question = target.find('?');
    request.path = target.substr(0, question);
    request.query = question == std::string::npos ? "" : target.substr(question + 1);
    size_t at = line == std::string::npos ? input.size() : line + 1;
    while (at < input.size()) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string header = input.substr(at, end - at);
        // Steps past the newline before the empty-line test, so after the break it points at the
        // body. A last line without a newline leaves it at size + 1, where substr would throw; the
        // size test before the body guards that.
        at = end + 1;
        if (header.empty()) break;
        const size_t colon = header.find(": ");
        if (colon == std::string::npos) continue;
        std::string name = header.substr(0, colon);
        // fuzz_http_request.cpp checks that the real reader hands over names without capitals, so
        // they are lowered here too.
        for (char& c : name)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        request.headers.emplace_back(name, header.substr(colon + 2));
    }
    if (at < input.size()) request.body = input.substr(at);

    const HttpResponse response = server.Send(request);
    static const std::set<int> STATUSES = {200, 201, 202, 204, 400, 401, 404, 405,
                                           409, 412, 413, 422, 428, 429, 503};
    Check(STATUSES.count(response.status) == 1);
    const bool api = request.path.compare(0, 4, "/v1/") == 0;
    // This one refusal may carry raw bytes instead of a JSON error.
    const bool saveCopy = response.status == 412 && response.contentType == "application/octet-stream";
    if (api && response.status >= 400 && !saveCopy && request.method != "OPTIONS") {
        Json::Value body;
        // isObject comes first because JsonCpp rejects a string key on an array or a plain value.
        // A missing key reads as null and fails isString.
        Check(Json::Reader().parse(response.body, body) && body.isObject());
        Check(body["error"].isString() && body["message"].isString());
    }
    // A line break inside a value would let it start a header line of its own.
    for (const auto& [name, value] : response.headers)
        Check(value.find_first_of("\r\n") == std::string::npos);
    return 0;
}

// GET /v1/boards/{board}?from=1&count=20 or ?around=me&count=10: a day's times (lowest first) or
// the best streaks (highest first), with the caller's own row when a token comes with the call.
#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"
#include "server/http/HttpQuery.h"

#include <charconv>

namespace api {

namespace {

constexpr int32_t MAX_COUNT = 100;
constexpr const char* STREAK_BOARD = "daily-streak";
constexpr const char* DAY_PREFIX = "daily-";

// An absent parameter gives the fallback, while nullopt means a bad one. The number must fill the
// whole text and lie in min to max, so "12x", "+5" and an empty value are all refused.
std::optional<int64_t> QueryNumber(const std::multimap<std::string, std::string>& query, const char* name,
                                   int64_t fallback, int64_t min, int64_t max) {
    auto found = query.find(name);
    if (found == query.end()) return fallback;
    int64_t value = 0;
    const std::string& text = found->second;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

Json::Value RowJson(const StoreBoardRow& row) {
    Json::Value out(Json::objectValue);
    out["rank"] = Json::Int64(row.rank);
    out["name"] = row.name;
    out["score"] = Json::Int64(row.score);
    return out;
}

} // namespace

void GetBoard(ApiContext& context, ApiCallPtr call, HttpDone done) {
    const std::string board = call->params.at(0);
    // Read as unsigned char so that bytes from 0x80 up compare as large values and not as negative
    // ones.
    for (unsigned char c : board) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c >= 0x80)
            return done(Error(400, "bad_board", "a board id is plain letters, digits and -"));
    }
    std::optional<int64_t> day;
    // The streak board's name begins with the day prefix too, so it is told apart first. For other
    // boards the rest after the prefix must parse as a date: "daily-2024-05-01" leaves
    // "2024-05-01". An empty day later selects the streak board.
    if (board != STREAK_BOARD) {
        const std::string prefix = DAY_PREFIX;
        std::optional<CalendarDate> date;
        if (board.compare(0, prefix.size(), prefix) == 0)
            date = CalendarDate::Parse(board.substr(prefix.size()));
        if (!date) return done(Error(404, "unknown_board", "boards are daily-YYYY-MM-DD and daily-streak"));
        day = date->DayNumber();
    }
    const auto query = http::ParseQuery(call->request.query);
    const bool around = query.count("around") > 0;
    if (around && query.find("around")->second != "me")
        return done(Error(400, "bad_query", "around takes \"me\" only"));
    // Only the presence of a token is checked here, which spares the store a call that cannot
    // succeed. Whether it belongs to a player is found out on the worker.
    if (around && call->tokenHash.empty()) return done(Unauthorized());
    const std::optional<int64_t> from = QueryNumber(query, "from", 1, 1, INT32_MAX);
    // The limit of 100 also means that the cast to int32_t below loses nothing.
    const std::optional<int64_t> count = QueryNumber(query, "count", around ? 10 : 20, 1, MAX_COUNT);
    if (!from || !count)
        return done(Error(400, "bad_query", "from is a rank from 1, count a number from 1 to 100"));

    // done is moved away here, so every refusal that needs no store has to come before. The lambda
    // may run after this function has returned: it holds its own copies of the values, but context
    // by reference, which must outlive the queued work.
    context.OnStore(std::move(done), [&context, call, board, day, around, from = *from,
                                      count = static_cast<int32_t>(*count)](Store& store) {
        std::optional<StorePlayer> player;
        if (!call->tokenHash.empty()) {
            // A token that matches no player is refused, even for a board that can be read without
            // one. The client thus learns that its token is bad instead of missing its own row.
            player = Authenticate(context, store, *call);
            if (!player) return Unauthorized();
        }
        // One statement: the rows, the total and the caller's own row.
        const StoreBoardRead read{player ? player->id : "", around, from, count};
        const StoreBoardPage page = day ? store.DailyBoard(*day, read) : store.StreakBoard(read);
        Json::Value body(Json::objectValue);
        body["board"] = board;
        body["total"] = Json::Int64(page.total);
        body["rows"] = Json::Value(Json::arrayValue);
        for (const StoreBoardRow& row : page.rows)
            body["rows"].append(RowJson(row));
        // "me" has three forms: left out for a call without a token, null for a player for whom
        // the store returned no row, and otherwise that row.
        if (player) body["me"] = page.me ? RowJson(*page.me) : Json::Value(Json::nullValue);
        return Json(200, body);
    });
}

} // namespace api

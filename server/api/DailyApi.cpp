// POST /v1/daily/{YYYY-MM-DD}/result: a daily solution, checked by replaying it on the server's
// own level of that day.
#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"
#include "server/api/DailyCheck.h"

namespace api {

namespace {

constexpr int64_t DAY_MS = 24 * 60 * 60 * 1000;
// Yesterday's level still counts this long after midnight, for a game finished just before it.
constexpr int64_t GRACE_MS = 60 * 60 * 1000;

// The switch has no default, so a compiler can warn when a new fault lacks a code. SubmitDaily
// asks only for real faults, so "accepted" is not sent as an error.
const char* FaultCode(DailyVerdict::Fault fault) {
    switch (fault) {
    case DailyVerdict::Fault::SYNTAX:
        return "bad_move";
    case DailyVerdict::Fault::ILLEGAL:
        return "illegal_move";
    case DailyVerdict::Fault::UNSOLVED:
        return "not_solved";
    case DailyVerdict::Fault::TOO_FAST:
        return "too_fast";
    case DailyVerdict::Fault::TOO_SLOW:
        return "too_slow";
    case DailyVerdict::Fault::NONE:
        break;
    }
    return "accepted";
}

} // namespace

void SubmitDaily(ApiContext& context, ApiCallPtr call, HttpDone done) {
    const std::optional<CalendarDate> date = CalendarDate::Parse(call->params.at(0));
    if (!date) return done(Error(400, "bad_date", "the day is written YYYY-MM-DD"));
    const int64_t now = context.NowMs();
    // Whole days since 1970 in UTC, compared directly with DayNumber, which must count from the
    // same day.
    const int64_t today = now / DAY_MS;
    const int64_t day = date->DayNumber();
    // At 00:30 UTC, now % DAY_MS is 1,800,000, below the 3,600,000 of grace, so yesterday is still
    // open. At 01:00 exactly it is closed. Tomorrow is refused at any hour.
    const bool open = day == today || (day == today - 1 && now % DAY_MS < GRACE_MS);
    if (!open) {
        return done(
            Error(409, "day_closed",
                  day > today ? "that day has not begun" : "results of that day are no longer taken"));
    }
    HttpResponse refusal;
    // IntMember returns nullopt both for a missing member and for a wrong type. Only a status that
    // is no longer 0 tells the second case, so it has to start at 0.
    refusal.status = 0;
    std::optional<Json::Value> body = ReadObject(call->request, refusal);
    if (!body) return done(refusal);
    std::optional<int64_t> timeMs = IntMember(*body, "time_ms", refusal);
    if (refusal.status) return done(refusal);
    const Json::Value& list = (*body)["moves"];
    if (!timeMs || !list.isArray())
        return done(Error(400, "missing_field", "\"moves\" (a list of moves) and \"time_ms\" are needed"));
    // Checked before the moves are copied or replayed. The index sent back, 64, is that of the
    // first move over the limit, counting from 0.
    if (list.size() > DailyCheck::MAX_MOVES) {
        Json::Value error(Json::objectValue);
        error["error"] = "bad_move";
        error["message"] = "too many moves";
        error["move"] = static_cast<Json::Int>(DailyCheck::MAX_MOVES);
        return done(Json(422, error));
    }
    std::vector<std::string> moves;
    // An entry that is not a string still takes its place in the list, so the index in a verdict
    // matches the client's own list. Calling asString on a nested object would throw.
    for (const Json::Value& move : list)
        moves.push_back(move.isString() ? move.asString() : std::string());

    // now and day are those of the request's arrival, so a result sent in time is not lost by
    // waiting in the queue past the closing hour.
    context.OnStore(
        std::move(done), [&context, call, date = *date, day, moves, timeMs = *timeMs, now](Store& store) {
            std::optional<StorePlayer> player = Authenticate(context, store, *call);
            if (!player) return Unauthorized();
            // Called on the worker because the first request for a day may have to build its
            // level.
            const DailyVerdict verdict = DailyCheck::Check(*context.Daily(date), moves, timeMs);
            if (verdict.fault != DailyVerdict::Fault::NONE) {
                Json::Value error(Json::objectValue);
                error["error"] = FaultCode(verdict.fault);
                error["message"] = verdict.message;
                error["move"] = verdict.moveIndex;
                HttpResponse response = Json(422, error);
                // Json sets no note as Error does. This body is built by hand for its extra "move"
                // member, so the note is set here.
                response.note = FaultCode(verdict.fault);
                return response;
            }
            // Only the moves are written back out for storage, so other members the client sent
            // are not kept with the result.
            Json::Value stored(Json::arrayValue);
            for (const std::string& move : moves)
                stored.append(move);
            Json::StreamWriterBuilder writer;
            writer["indentation"] = "";
            const StoreDailyOutcome outcome =
                store.SubmitDaily(day, player->id, timeMs, Json::writeString(writer, stored), now);
            Json::Value answer(Json::objectValue);
            answer["accepted"] = true;
            answer["improved"] = outcome.improved;
            answer["best_ms"] = Json::Int64(outcome.bestMs);
            answer["rank"] = Json::Int64(outcome.rank);
            answer["of"] = Json::Int64(outcome.of);
            answer["streak"] = outcome.streak;
            answer["best_streak"] = outcome.bestStreak;
            return Json(200, answer);
        });
}

} // namespace api

// GET and POST /v1/me/achievements: unlocks and step counts, merged so they only move forward.
#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"

#include <algorithm>

namespace api {

namespace {

constexpr Json::ArrayIndex MAX_UPDATES = 200;

// A stored time of 0 stands for "not unlocked", so the flag is derived from the time and the two
// cannot disagree.
HttpResponse ListAnswer(const std::vector<StoreAchievement>& list) {
    Json::Value body(Json::objectValue);
    body["achievements"] = Json::Value(Json::arrayValue);
    for (const StoreAchievement& achievement : list) {
        Json::Value entry(Json::objectValue);
        entry["id"] = achievement.id;
        entry["steps"] = achievement.steps;
        entry["unlocked"] = achievement.unlockedMs != 0;
        entry["unlocked_ms"] = Json::Int64(achievement.unlockedMs);
        body["achievements"].append(entry);
    }
    return Json(200, body);
}

} // namespace

void GetAchievements(ApiContext& context, ApiCallPtr call, HttpDone done) {
    // The player can only be looked up with a Store, so authentication runs inside the store work.
    // Capturing call keeps the request alive until then.
    context.OnStore(std::move(done), [&context, call](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        return ListAnswer(store.Achievements(player->id));
    });
}

// The whole list is checked before any store work is queued, so one bad entry refuses the call and
// none of its updates is stored.
void PostAchievements(ApiContext& context, ApiCallPtr call, HttpDone done) {
    HttpResponse refusal;
    // Zero marks "nothing refused yet". The loop tests it after reading the members, so it must
    // start at zero.
    refusal.status = 0;
    std::optional<Json::Value> body = ReadObject(call->request, refusal);
    if (!body) return done(refusal);
    const Json::Value& list = (*body)["achievements"];
    if (!list.isArray()) return done(Error(400, "missing_field", "\"achievements\" (a list) is needed"));
    if (list.size() > MAX_UPDATES) return done(Error(413, "too_large", "at most 200 achievements a call"));
    const int64_t now = context.NowMs();
    std::vector<StoreAchievement> updates;
    for (const Json::Value& entry : list) {
        if (!entry.isObject()) return done(Error(400, "bad_field", "each achievement is an object"));
        std::optional<std::string> id = StringMember(entry, "id", refusal);
        std::optional<int64_t> steps = IntMember(entry, "steps", refusal);
        // Comes before the test for a missing id, so that a member of the wrong type gets its own
        // refusal.
        if (refusal.status) return done(refusal);
        if (entry.isMember("unlocked") && !entry["unlocked"].isBool())
            return done(Error(400, "bad_field", "\"unlocked\" must be true or false"));
        if (!id) return done(Error(400, "missing_field", "each achievement needs its \"id\""));
        const std::optional<int32_t> total = context.Achievements().Steps(*id);
        if (!total)
            return done(Error(400, "unknown_achievement", "the game has no achievement \"" + *id + "\""));
        if (steps && *steps < 0) return done(Error(400, "bad_field", "\"steps\" cannot be negative"));
        StoreAchievement update;
        update.id = *id;
        const bool incremental = *total != AchievementCatalogue::STANDARD;
        // The smaller value is taken in 64 bits before the cast, so a huge count cannot wrap: with
        // a total of 50, 5000000000 becomes 50. Negative counts were refused above.
        update.steps = incremental ? static_cast<int32_t>(std::min<int64_t>(steps.value_or(0), *total)) : 0;
        // With steps, the count alone decides and the client's flag is ignored: 4 of 10 stays
        // locked even with "unlocked" true, while 12 is cut to 10 and unlocks. Without steps the
        // flag decides, and a missing one reads as false.
        const bool unlocked = incremental ? update.steps >= *total : entry["unlocked"].asBool();
        update.unlockedMs = unlocked ? now : 0;
        updates.push_back(update);
    }
    context.OnStore(std::move(done), [&context, call, updates](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        store.MergeAchievements(player->id, updates);
        // Read back after the merge, so the client gets the player's whole list as stored and not
        // just what it sent.
        return ListAnswer(store.Achievements(player->id));
    });
}

} // namespace api

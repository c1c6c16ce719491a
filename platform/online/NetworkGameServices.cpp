/*
 * Answers the game's calls for sign-in, save slots, achievements and boards by way of the account
 * and its OnlineClient. A slot has to be opened first: Open fetches it and leaves a copy with the
 * account, ReadBlocking hands out that copy, and CommitBlocking queues a new one and then replaces
 * the copy. Achievements and daily results become queue records whose key decides what they merge
 * with. The account is shared and may outlive this object, so answers check a weak pointer to
 * _alive before they touch it.
 */
#include "platform/online/NetworkGameServices.h"

#include "platform/online/OnlineJson.h"

#include "kvlib/online/kvAchievements.h"
#include "kvlib/online/kvAchievementsData.h"
#include "kvlib/online/kvLeaderboards.h"
#include "kvlib/text/kvLanguages.h"
#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <set>

namespace {

const std::string DAILY_BOARD_PREFIX = "daily-";

bool IsSuccessCode(int code) {
    return code >= 200 && code < 300;
}

// Checks the shape only: four digits, a dash, two digits, a dash, two digits. The day becomes part
// of a request path and a queue key, so no other characters may pass.
bool IsDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Slot names as the server takes them: letters, digits, '_' and '-'.
bool IsSlotName(const std::string& name) {
    // Open puts the name into the request path unescaped, so characters with a meaning there are
    // kept out.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

} // namespace

NetworkGameServices::NetworkGameServices(std::shared_ptr<NetworkAccount> account, Config config)
    : _account(std::move(account)), _config(std::move(config)) {
    std::weak_ptr<int> alive = _alive;
    // The client calls this when the server rejects its token, not when the player signs out here,
    // so a sign-out is not reported twice.
    _account->Client().SetSignedOut([this, alive] {
        if (alive.expired()) return;
        if (_config.onAuthStarted) _config.onAuthStarted(kvGPGAuthOperation::SIGN_OUT);
        if (_config.onAuthFinished)
            _config.onAuthFinished(kvGPGAuthOperation::SIGN_OUT, kvGPGStatus::Success());
    });
    // onAuthStarted is called before the constructor returns, so the config's handlers must be
    // ready by then.
    _SignIn();
}

NetworkGameServices::~NetworkGameServices() {
    // The account may live on, and both handlers capture this object.
    _account->Client().SetSignedOut(nullptr);
    _account->RetryLater(nullptr);
}

kvGPGStatus NetworkGameServices::_Failure(const std::string& why) const {
    return kvGPGStatus::Failure(kvGPGStatus::ERROR_NOT_AUTHORIZED, why);
}

// A first try reports its start and its end. When no server answered, the account is given a quiet
// try to run later, which stays silent on failure and reports a start and an end of its own on
// success. A device that already has an account gets a success from the client even offline, so
// the retry serves only the making of a player.
void NetworkGameServices::_SignIn(bool quiet) {
    if (_config.onAuthStarted && !quiet) _config.onAuthStarted(kvGPGAuthOperation::SIGN_IN);
    std::weak_ptr<int> alive = _alive;
    // A player's generated name is in their language.
    if (kvLoc* loc = kvLoc::Get(); loc && loc->IsLanguageSet())
        _account->Client().SetNameLanguage(kvLanguages::Id(loc->GetCurrentLanguage()));
    _account->Client().SignIn([this, alive, quiet](bool success, const std::string& why) {
        if (alive.expired()) return;
        if (success) {
            _account->RetryLater(nullptr);
            // A quiet retry's start was reported with the first try.
            if (quiet && _config.onAuthStarted) _config.onAuthStarted(kvGPGAuthOperation::SIGN_IN);
        } else if (why == OnlineClient::NO_ANSWER) {
            // The first run met no server: a player is made as soon as one answers.
            _account->RetryLater([this, alive] {
                if (!alive.expired()) _SignIn(true);
            });
        }
        if (quiet && !success) return;
        if (_config.onAuthFinished)
            _config.onAuthFinished(kvGPGAuthOperation::SIGN_IN,
                                   success ? kvGPGStatus::Success()
                                           : kvGPGStatus::Failure(kvGPGStatus::ERROR_NOT_AUTHORIZED, why));
    });
}

void NetworkGameServices::StartAuthorizationUI() {
    _SignIn();
}

void NetworkGameServices::SignOut() {
    if (_config.onAuthStarted) _config.onAuthStarted(kvGPGAuthOperation::SIGN_OUT);
    // The account stays on the device for the next sign-in; only sending stops.
    _account->RetryLater(nullptr);
    // Park keeps the token and the queue, unlike the client's own SignOut, which deletes the
    // account. Writes made from now on still join the queue and go out after the next SignIn.
    _account->Client().Park();
    if (_config.onAuthFinished) _config.onAuthFinished(kvGPGAuthOperation::SIGN_OUT, kvGPGStatus::Success());
}

// The conflict policy has no part here: copies are weighed later, when a write meets another one
// on the server. A kept copy is answered before this returns, an unread slot later, from the
// server's answer.
void NetworkGameServices::Open(const std::string& name, kvGPGConflictPolicy, OpenCallback callback) {
    OnlineClient& client = _account->Client();
    if (!_config.snapshots || !IsSlotName(name) || !client.IsSignedIn() || client.IsParked()) {
        if (callback) callback(_Failure("not signed in"), {});
        return;
    }
    // A slot that cannot exist is an empty one, never read (a new player's first visit). Its
    // first write only creates (If-None-Match), so a copy that is there after all is weighed.
    if (!_account->FindSlot(name) && _account->KnowsNoSlotExists(name)) _account->KeepSlot(name, {});
    // Read once this run: a save opens it at once, so its bytes reach the durable queue even when
    // the game ends a moment later.
    if (const NetworkAccount::Slot* slot = _account->FindSlot(name)) {
        kvGPGSnapshotMetadata metadata;
        metadata.valid = true;
        metadata.name = name;
        metadata.playedTimeMs = slot->playedMs;
        metadata.progressValue = slot->progress;
        metadata.description = slot->description;
        if (callback) callback(kvGPGStatus::Success(), metadata);
        return;
    }
    std::weak_ptr<int> alive = _alive;
    client.Call(
        "GET", "/v1/me/saves/" + name, "", [this, alive, name, callback](const engine::HttpResult& result) {
            if (alive.expired()) return;
            kvGPGSnapshotMetadata metadata;
            metadata.name = name;
            if (result.code == 404) {
                // No slot yet: an empty one, which never wins over local progress.
                metadata.valid = true;
                _account->KeepSlot(name, {});
            } else if (IsSuccessCode(result.code)) {
                NetworkAccount::Slot slot = NetworkAccount::SlotOfAnswer(result);
                metadata.valid = true;
                metadata.playedTimeMs = slot.playedMs;
                metadata.progressValue = slot.progress;
                metadata.description = slot.description;
                // The version has to be known before the slot is next written: with it the write
                // goes out as If-Match, without it as If-None-Match, which a slot that exists
                // refuses.
                std::string version = result.header("ETag");
                if (!version.empty()) _account->Client().SetVersion(name, version);
                _account->KeepSlot(name, std::move(slot));
            }
            // After any other answer no copy is kept here, so the next Open asks again.
            kvGPGStatus status =
                metadata.valid ? kvGPGStatus::Success()
                               : kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL,
                                                      "slot not read (" + std::to_string(result.code) + ")");
            if (callback) callback(status, metadata);
        });
}

// Needs a successful Open of the same slot in this run. The timeout has no use, and a slot the
// server does not have yet gives a success with no bytes.
kvGPGStatus NetworkGameServices::ReadBlocking(int64_t, const kvGPGSnapshotMetadata& metadata,
                                              std::vector<uint8_t>& bytes) {
    // Open read the whole slot: nothing is left to wait for.
    const NetworkAccount::Slot* slot = metadata.Valid() ? _account->FindSlot(metadata.name) : nullptr;
    if (!slot) return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "slot not opened");
    bytes = slot->bytes;
    return kvGPGStatus::Success();
}

// Success means the copy is in the queue, not that the server has it. The account's copy changes
// only after the queue took the record, so after a failure a later Open still finds the former
// one.
kvGPGStatus NetworkGameServices::CommitBlocking(const kvGPGSnapshotMetadata& metadata,
                                                const kvGPGSnapshotMetadataChange& change,
                                                const std::vector<uint8_t>& bytes) {
    // The client now signs with the joined player's token, so progress made before the join must
    // not be queued for that player's slots.
    if (_account->JoinedThisRun())
        return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL,
                                    "joined another player: saves wait for the next start");
    if (!metadata.Valid() || !IsSlotName(metadata.name))
        return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "invalid metadata");
    NetworkAccount::Slot slot;
    slot.bytes = bytes;
    slot.playedMs = change.playedTimeMs;
    slot.progress = change.progressValue;
    slot.description = change.description;
    // Only the latest copy of a slot needs to go out.
    if (!_account->Client().EnqueueReplacing(NetworkAccount::SlotRecord(metadata.name, slot)))
        return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "not queued");
    _account->KeepSlot(metadata.name, std::move(slot));
    return kvGPGStatus::Success();
}

void NetworkGameServices::ShowSelectUIOperation(bool, bool, int32_t, const std::string&,
                                                UICallback callback) {
    if (callback) callback(kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "no slot screen"));
}

// Works on the text of a waiting record and returns the new text, without touching the queue. Each
// id keeps the most that was reported: 3 steps waiting and a call with 5 give 5, a call with 2
// leaves 3, and an unlock keeps the steps beside it. The same report twice therefore changes
// nothing.
std::string NetworkGameServices::MergeAchievements(const std::string& waiting, const std::string& id,
                                                   bool unlock, uint32_t steps) {
    std::optional<Json::Value> held =
        OnlineJson::ReadObject(std::vector<uint8_t>(waiting.begin(), waiting.end()));
    // id -> (unlocked, steps), the waiting ones first.
    std::map<std::string, std::pair<bool, int64_t>> merged;
    // A text without such an array counts as nothing waiting, so the result holds just the new
    // entry.
    if (held && (*held)["achievements"].isArray()) {
        for (const Json::Value& one : (*held)["achievements"]) {
            std::optional<std::string> name =
                one.isObject() ? OnlineJson::Text(one, "id", 128) : std::nullopt;
            if (!name) continue;
            auto& entry = merged[*name];
            entry.first = entry.first || (one["unlocked"].isBool() && one["unlocked"].asBool());
            entry.second = std::max(entry.second, OnlineJson::Integer(one, "steps").value_or(0));
        }
    }
    auto& entry = merged[id];
    if (unlock) entry.first = true;
    if (!unlock) entry.second = std::max<int64_t>(entry.second, steps);
    Json::Value list(Json::arrayValue);
    for (const auto& [name, state] : merged) {
        Json::Value one(Json::objectValue);
        one["id"] = name;
        if (state.first) one["unlocked"] = true;
        if (state.second > 0) one["steps"] = Json::Int64(state.second);
        list.append(one);
    }
    Json::Value object(Json::objectValue);
    object["achievements"] = list;
    return OnlineJson::Write(object);
}

// Looks through the game's list one by one; LocalAchievement goes the other way. Before the data
// is loaded, or for an id it does not hold, the id goes to the server unchanged.
std::string NetworkGameServices::GameIdOf(const std::string& servicesId) {
    kvAchievements* achievements = kvAchievements::Get();
    kvAchievementsData* data = achievements ? achievements->GetData() : nullptr;
    if (data)
        for (const kvAchievement& one : data->GetAchievements())
            if (one.gp_id == servicesId) return one.id;
    return servicesId;
}

void NetworkGameServices::UnlockAchievement(const std::string& servicesId) {
    // The server knows the game's own ids.
    const std::string id = GameIdOf(servicesId);
    // This body counts only when no record waits unsent; otherwise the merge below works on the
    // waiting text. Unlocks and step reports share one key, so they gather in a single record
    // until it is sent.
    std::string body = MergeAchievements("", id, true, 0);
    OnlineRecord record{0, "achievements", "POST", "/v1/me/achievements", body, ACHIEVEMENTS_KEY, {}, false};
    if (!_account->Client().EnqueueMerged(
            record, [&id](const std::string& waiting) { return MergeAchievements(waiting, id, true, 0); }))
        engine::log("online: the unlock of %s could not be queued", id.c_str());
}

void NetworkGameServices::SetAchievementStepsAtLeast(const std::string& servicesId, uint32_t steps) {
    const std::string id = GameIdOf(servicesId);
    std::string body = MergeAchievements("", id, false, steps);
    OnlineRecord record{0, "achievements", "POST", "/v1/me/achievements", body, ACHIEVEMENTS_KEY, {}, false};
    if (!_account->Client().EnqueueMerged(record, [&id, steps](const std::string& waiting) {
            return MergeAchievements(waiting, id, false, steps);
        }))
        engine::log("online: the steps of %s could not be queued", id.c_str());
}

void NetworkGameServices::FetchAllAchievements(FetchAllCallback callback) {
    OnlineClient& client = _account->Client();
    if (!client.IsSignedIn() || client.IsParked()) {
        if (callback) callback(_Failure("not signed in"), {});
        return;
    }
    std::weak_ptr<int> alive = _alive;
    // The answer uses static methods alone, so only the weak pointer is captured: it keeps the
    // callback from being called after this object is gone.
    client.Call("GET", "/v1/me/achievements", "", [alive, callback](const engine::HttpResult& result) {
        if (alive.expired() || !callback) return;
        std::optional<Json::Value> answer =
            IsSuccessCode(result.code) ? OnlineJson::ReadObject(result.body) : std::nullopt;
        if (!answer || !(*answer)["achievements"].isArray()) {
            callback(kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "achievements not read"), {});
            return;
        }
        std::vector<kvGPGAchievementInfo> list;
        for (const Json::Value& one : (*answer)["achievements"]) {
            // Entries past the first 1000 are skipped, which bounds the list whatever the server
            // sends.
            if (!one.isObject() || list.size() >= 1000) continue;
            std::optional<std::string> id = OnlineJson::Text(one, "id", 128);
            if (!id) continue;
            kvGPGAchievementInfo info;
            bool unlocked = one["unlocked"].isBool() && one["unlocked"].asBool();
            std::optional<int64_t> steps = OnlineJson::Integer(one, "steps");
            // Back to the services' ids and the game's own kinds of achievement.
            const kvAchievement* local = LocalAchievement(*id);
            info.id = local ? local->gp_id : *id;
            // Without the game's data the steps must tell: more than 0 counts as incremental, so
            // one not yet begun shows as standard.
            bool incremental = local ? local->IsIncremental() : steps.value_or(0) > 0;
            info.type = incremental ? kvGPGAchievementInfo::INCREMENTAL : kvGPGAchievementInfo::STANDARD;
            // The info holds 32 bits: 3,000,000,000 becomes 2,147,483,647 and a negative count 0.
            info.currentSteps = static_cast<int32_t>(std::clamp<int64_t>(steps.value_or(0), 0, INT32_MAX));
            info.state = unlocked ? kvGPGAchievementInfo::UNLOCKED : kvGPGAchievementInfo::REVEALED;
            list.push_back(std::move(info));
        }
        callback(kvGPGStatus::Success(), std::move(list));
    });
}

// Null when the data is not loaded or does not hold the id; the caller then uses the id as it
// came. The pointer leads into the game's list, so use it at once and do not keep it.
const kvAchievement* NetworkGameServices::LocalAchievement(const std::string& gameId) {
    kvAchievements* achievements = kvAchievements::Get();
    kvAchievementsData* data = achievements ? achievements->GetData() : nullptr;
    if (data)
        for (const kvAchievement& one : data->GetAchievements())
            if (one.id == gameId) return &one;
    return nullptr;
}

void NetworkGameServices::ShowAllAchievementsUI(UICallback callback) {
    if (callback) callback(kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "no achievements screen"));
}

void NetworkGameServices::SubmitScore(const std::string& leaderboardId, uint64_t) {
    // The server ranks days from their moves and counts streaks itself: a bare score says nothing it takes.
    engine::log("online: board %s takes results with their moves only", leaderboardId.c_str());
}

// Only daily boards get through: the prefix is cut off and the rest must be a day. Any other board
// ends in SubmitScore, which only logs.
void NetworkGameServices::SubmitScoreWithMoves(const std::string& leaderboardId, uint64_t score,
                                               const std::vector<std::string>& moves) {
    std::string day = leaderboardId.rfind(DAILY_BOARD_PREFIX, 0) == 0
                          ? leaderboardId.substr(DAILY_BOARD_PREFIX.size())
                          : "";
    if (!IsDay(day)) {
        SubmitScore(leaderboardId, score);
        return;
    }
    Json::Value body(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const std::string& move : moves)
        list.append(move);
    body["moves"] = list;
    // The score of a daily board goes out as a time in milliseconds.
    body["time_ms"] = Json::UInt64(score);
    std::string text = OnlineJson::Write(body);
    OnlineRecord record{0, "daily", "POST", "/v1/daily/" + day + "/result", text, "daily:" + day, {}, false};
    // One result a day: a second one of the same day keeps the first, which the game also keeps.
    bool queued =
        _account->Client().EnqueueMerged(record, [](const std::string& waiting) { return waiting; });
    if (!queued) engine::log("online: the result of %s could not be queued", day.c_str());
    // The board is told at once that its result waits; the server's verdict is not known yet.
    if (kvLeaderboards* boards = kvLeaderboards::Get())
        boards->ReportOutcome(leaderboardId, kvScoreOutcome{kvScoreOutcome::State::WAITING, 0, 0, 0});
}

void NetworkGameServices::ShowAllLeaderboardsUI(UICallback callback) {
    if (callback) callback(kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "no screen of all boards"));
}

void NetworkGameServices::ShowLeaderboardUI(const std::string& leaderboardId, UICallback callback) {
    _account->ShowBoard(leaderboardId);
    if (callback) callback(kvGPGStatus::Success());
}

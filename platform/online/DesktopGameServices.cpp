/*
 * Answers the game services calls on the desktop from a shared account object, which holds the
 * settings, the sign-in state, the stores and the records of what was called. Sign-in, opening a
 * snapshot, fetching achievements and the answers of screens are posted to the account under this
 * object's session and report through callbacks. ReadBlocking and CommitBlocking work on the
 * calling thread and return a status instead. Scores and achievement changes are recorded during
 * the call itself. The delays and many of the failures come from the account's settings, so slow
 * or failing services can be played through.
 */
#include "platform/online/DesktopGameServices.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace {

int64_t NowMs() {
    return engine::Clock::utcSeconds() * 1000;
}

// Carries everything but the slot's bytes; ReadBlocking looks those up again by name.
kvGPGSnapshotMetadata MetadataOf(const std::string& name, const StoredSnapshot& slot) {
    kvGPGSnapshotMetadata metadata;
    metadata.valid = true;
    metadata.name = name;
    metadata.description = slot.description;
    metadata.playedTimeMs = slot.playedTimeMs;
    metadata.progressValue = slot.progressValue;
    metadata.lastModifiedMs = slot.lastModifiedMs;
    return metadata;
}

} // namespace

// The session is opened through the member, since the parameter has been moved from by then.
DesktopGameServices::DesktopGameServices(std::shared_ptr<DesktopPlayGames> account, Config config)
    : _account(std::move(account)), _config(std::move(config)), _session(_account->OpenSession()) {
    // Without a silent sign-in status in the settings, no sign-in is tried at the start.
    if (_account->GetSettings().silentSignIn) _Auth(kvGPGAuthOperation::SIGN_IN, true);
}

DesktopGameServices::~DesktopGameServices() {
    // Posted tasks use `this` and were posted under this session, so it is closed before the
    // members are destroyed.
    _account->CloseSession(_session);
}

kvGPGStatus DesktopGameServices::NotSignedIn() {
    return kvGPGStatus::Failure(kvGPGStatus::ERROR_NOT_AUTHORIZED, "not signed in");
}

// Reports the start, waits, updates the account and only then reports the end, so a finish handler
// already finds the new sign-in state. The settings are read when the task runs, so a change made
// after the call still counts.
void DesktopGameServices::_Auth(kvGPGAuthOperation operation, bool silent) {
    _account->Post(_session, [this, operation, silent] {
        DesktopPlayGames::Settings settings = _account->GetSettings();
        if (_config.onAuthStarted) _config.onAuthStarted(operation);
        _account->Wait(settings.authDelay);
        kvGPGStatus status;
        if (operation == kvGPGAuthOperation::SIGN_OUT) {
            status = settings.signOut;
            // A failed sign-out leaves the player signed in, whereas a failed sign-in below marks
            // the player as signed out.
            if (IsSuccess(status)) _account->SetSignedIn(false);
        } else {
            // The silent status is optional and may have been cleared since the task was posted;
            // the answer is then "not signed in".
            status = silent ? settings.silentSignIn.value_or(NotSignedIn()) : settings.uiSignIn;
            _account->SetSignedIn(IsSuccess(status));
        }
        if (_config.onAuthFinished) _config.onAuthFinished(operation, status);
    });
}

void DesktopGameServices::StartAuthorizationUI() {
    engine::log("desktop game services: sign-in screen for '%s'", _account->PlayerName().c_str());
    _Auth(kvGPGAuthOperation::SIGN_IN, false);
}

void DesktopGameServices::SignOut() {
    _Auth(kvGPGAuthOperation::SIGN_OUT, false);
}

// The conflict policy is ignored. The checks run in a fixed order and the first that fails decides
// the status, so a signed-out player gets the sign-in error even for an invalid name.
void DesktopGameServices::Open(const std::string& name, kvGPGConflictPolicy, OpenCallback callback) {
    _account->Post(_session, [this, name, callback = std::move(callback)] {
        DesktopPlayGames::Settings settings = _account->GetSettings();
        _account->Wait(settings.openDelay);
        // Recorded before the checks, so failed opens are listed too. The lambda refers to local
        // data and relies on Record running it before returning.
        _account->Record([&](DesktopPlayGames::Records& records) { records.opened.push_back(name); });
        kvGPGStatus status = kvGPGStatus::Success();
        StoredSnapshot slot;
        if (!_config.snapshots) {
            status = kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "snapshots not enabled");
        } else if (!_account->IsSignedIn()) {
            status = NotSignedIn();
        } else if (settings.failOpen) {
            status = kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "open failed");
        } else if (!SnapshotStore::IsValidName(name)) {
            status = kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "invalid snapshot name");
        } else {
            SnapshotStore::Found found = _account->Store().Lookup(name, slot);
            if (found == SnapshotStore::Found::DAMAGED) {
                // Kept aside by the store; an empty slot in its place would pass for the player's cloud copy.
                status = kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "slot damaged");
            } else if (found == SnapshotStore::Found::MISSING) {
                // A missing slot is created empty.
                slot.lastModifiedMs = NowMs();
                if (!_account->Store().Put(name, slot))
                    status = kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "slot not written");
            }
        }
        // A failed open passes default metadata, so the callback has to look at the status first.
        if (callback) callback(status, IsSuccess(status) ? MetadataOf(name, slot) : kvGPGSnapshotMetadata{});
    });
}

kvGPGStatus DesktopGameServices::ReadBlocking(int64_t timeoutMs, const kvGPGSnapshotMetadata& metadata,
                                              std::vector<uint8_t>& bytes) {
    DesktopPlayGames::Settings settings = _account->GetSettings();
    // The settings hold seconds, the caller passes milliseconds. A negative timeout counts as 0,
    // and any read delay above zero then times out.
    double timeout = static_cast<double>(std::max<int64_t>(timeoutMs, 0)) / 1000.0;
    if (settings.readTimeout || settings.readDelay > timeout) {
        // Waits no longer than the caller allowed: a delay of 3 with a timeout of 2000 ms waits 2
        // seconds and fails. With readTimeout set and a delay of 0.5 it fails after half a second.
        _account->Wait(std::min(settings.readDelay, timeout));
        return kvGPGStatus::Failure(kvGPGStatus::ERROR_TIMEOUT, "read timed out");
    }
    _account->Wait(settings.readDelay);
    if (!metadata.Valid()) return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "invalid metadata");
    if (!_account->IsSignedIn()) return NotSignedIn();
    if (settings.failRead) return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "read failed");
    StoredSnapshot slot;
    SnapshotStore::Found found = _account->Store().Lookup(metadata.name, slot);
    if (found == SnapshotStore::Found::DAMAGED)
        return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "slot damaged");
    if (found == SnapshotStore::Found::MISSING)
        return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "slot not found");
    // `bytes` is changed only on this path; after any failure the caller's buffer is as it was.
    bytes = std::move(slot.bytes);
    return kvGPGStatus::Success();
}

// Builds a new slot from the change and the bytes and puts it under the name, without looking at
// what is stored there. Nothing of an earlier description, time or progress value is merged in, so
// the caller has to supply them all.
kvGPGStatus DesktopGameServices::CommitBlocking(const kvGPGSnapshotMetadata& metadata,
                                                const kvGPGSnapshotMetadataChange& change,
                                                const std::vector<uint8_t>& bytes) {
    DesktopPlayGames::Settings settings = _account->GetSettings();
    _account->Wait(settings.commitDelay);
    if (!metadata.Valid()) return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "invalid metadata");
    if (!_account->IsSignedIn()) return NotSignedIn();
    if (settings.failCommit) return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "commit failed");
    StoredSnapshot slot;
    slot.bytes = bytes;
    slot.description = change.description;
    slot.playedTimeMs = change.playedTimeMs;
    slot.progressValue = change.progressValue;
    slot.lastModifiedMs = NowMs();
    if (!_account->Store().Put(metadata.name, slot))
        return kvGPGStatus::Failure(kvGPGStatus::ERROR_INTERNAL, "slot not written");
    // Counted only once the slot is stored; failed commits do not show up in the records.
    _account->Record([](DesktopPlayGames::Records& records) { ++records.commits; });
    return kvGPGStatus::Success();
}

// The screen's name is recorded at once, but the callback comes from a posted task. The status
// therefore reflects whether the player is signed in when that task runs, not when the screen was
// asked for.
void DesktopGameServices::_Screen(const std::string& name, UICallback callback) {
    engine::log("desktop game services: no %s screen on the desktop", name.c_str());
    _account->Record([&](DesktopPlayGames::Records& records) { records.screens.push_back(name); });
    _account->Post(_session, [this, callback = std::move(callback)] {
        kvGPGStatus status = _account->IsSignedIn() ? kvGPGStatus::Success() : NotSignedIn();
        if (callback) callback(status);
    });
}

void DesktopGameServices::ShowSelectUIOperation(bool, bool, int32_t, const std::string&,
                                                UICallback callback) {
    _Screen("saved games", std::move(callback));
}

void DesktopGameServices::UnlockAchievement(const std::string& id) {
    engine::log("desktop game services: unlock %s", id.c_str());
    _account->Record([&](DesktopPlayGames::Records& records) { records.unlocks.push_back(id); });
}

void DesktopGameServices::SetAchievementStepsAtLeast(const std::string& id, uint32_t steps) {
    engine::log("desktop game services: steps of %s at least %u", id.c_str(), steps);
    // Steps never go down: 5 followed by 3 leaves 5.
    _account->Record([&](DesktopPlayGames::Records& records) {
        uint32_t& stored = records.steps[id];
        stored = std::max(stored, steps);
    });
}

// The achievement list is passed only with a successful status; otherwise the callback gets an
// empty one. Being signed out takes precedence over the status in the settings.
void DesktopGameServices::FetchAllAchievements(FetchAllCallback callback) {
    _account->Post(_session, [this, callback = std::move(callback)] {
        DesktopPlayGames::Settings settings = _account->GetSettings();
        kvGPGStatus status = _account->IsSignedIn() ? settings.fetchStatus : NotSignedIn();
        if (callback)
            callback(status, IsSuccess(status) ? settings.achievements : std::vector<kvGPGAchievementInfo>{});
    });
}

void DesktopGameServices::ShowAllAchievementsUI(UICallback callback) {
    _Screen("achievements", std::move(callback));
}

// The record keeps every submitted score, even from a signed-out player, while the board keeps
// only the player's best.
void DesktopGameServices::SubmitScore(const std::string& leaderboardId, uint64_t score) {
    _account->Record(
        [&](DesktopPlayGames::Records& records) { records.scores.emplace_back(leaderboardId, score); });
    // Only a signed-in player has a name on the boards. Written at once (a line in a small file),
    // so a board opened next already holds it.
    if (_account->IsSignedIn())
        _account->Boards().Submit(leaderboardId, _account->PlayerName(), score,
                                  _account->IsLowerBetter(leaderboardId));
}

void DesktopGameServices::ShowAllLeaderboardsUI(UICallback callback) {
    _Screen("leaderboards", std::move(callback));
}

void DesktopGameServices::ShowLeaderboardUI(const std::string& leaderboardId, UICallback callback) {
    // The screen handler runs directly in this call, with the ranked rows and the player's own
    // name.
    if (DesktopPlayGames::BoardScreen screen = _account->GetBoardScreen(); screen && _account->IsSignedIn()) {
        screen(leaderboardId,
               _account->Boards().Ranked(leaderboardId, _account->IsLowerBetter(leaderboardId)),
               _account->PlayerName());
    }
    // Reached with or without a screen handler, so the request is recorded and the callback
    // answered in both cases.
    _Screen("leaderboard " + leaderboardId, std::move(callback));
}

void DesktopGameServices::OnActivityResult(int32_t requestCode, int32_t resultCode) {
    engine::log("desktop game services: activity result %d %d ignored", requestCode, resultCode);
}

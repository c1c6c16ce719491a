/*
 * Chooses the Play Games back end and provides the one used when there is none. The builder
 * gathers a Config, and Create passes it to the factory from SetFactory or falls back to
 * kvGPGNoServices. The factory must be set before Create runs, as a later change does not touch
 * objects already made. The fallback answers through the usual callbacks, so callers need no
 * separate path.
 */
#include "kvlib/online/kvGPGServices.h"

#include <mutex>

namespace {

std::mutex factoryMutex;
kvGPGServices::Factory& CurrentFactory() {
    // Built on first use, so static initialisers elsewhere can set a factory whatever order they
    // run in.
    static kvGPGServices::Factory factory;
    return factory;
}

} // namespace

bool IsSuccess(const kvGPGStatus& status) {
    // Zero counts as a failure, like the negative codes.
    return status.code > 0;
}

std::string DebugString(const kvGPGStatus& status) {
    if (!status.debug.empty()) return status.debug;
    if (IsSuccess(status)) return "VALID";
    // A time-out without its own text gives "ERROR(-5)".
    return "ERROR(" + std::to_string(status.code) + ")";
}

kvGPGSnapshotMetadataChange::Builder& kvGPGSnapshotMetadataChange::Builder::SetProgressValue(int64_t value) {
    _change.progressValue = value;
    return *this;
}

kvGPGSnapshotMetadataChange::Builder&
kvGPGSnapshotMetadataChange::Builder::SetPlayedTime(int64_t milliseconds) {
    _change.playedTimeMs = milliseconds;
    return *this;
}

kvGPGSnapshotMetadataChange::Builder&
kvGPGSnapshotMetadataChange::Builder::SetDescription(const std::string& text) {
    _change.description = text;
    return *this;
}

kvGPGServices::Builder& kvGPGServices::Builder::SetDefaultOnLog(int32_t level) {
    _config.logLevel = level;
    return *this;
}

kvGPGServices::Builder& kvGPGServices::Builder::SetOnAuthActionStarted(AuthStarted handler) {
    _config.onAuthStarted = std::move(handler);
    return *this;
}

kvGPGServices::Builder& kvGPGServices::Builder::SetOnAuthActionFinished(AuthFinished handler) {
    _config.onAuthFinished = std::move(handler);
    return *this;
}

kvGPGServices::Builder& kvGPGServices::Builder::EnableSnapshots() {
    _config.snapshots = true;
    return *this;
}

std::unique_ptr<kvGPGServices> kvGPGServices::Builder::Create() const {
    Factory factory;
    {
        // Copies the factory under the lock and calls it after: a factory that itself used
        // SetFactory or Create would otherwise lock the same mutex twice.
        std::lock_guard<std::mutex> lock(factoryMutex);
        factory = CurrentFactory();
    }
    std::unique_ptr<kvGPGServices> services;
    if (factory) services = factory(_config);
    // Covers a factory that returned null as well as a missing one.
    if (!services) services = std::make_unique<kvGPGNoServices>(_config);
    return services;
}

void kvGPGServices::SetFactory(Factory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    CurrentFactory() = std::move(factory);
}

kvGPGStatus kvGPGNoServices::Failure() {
    return kvGPGStatus::Failure(kvGPGStatus::ERROR_NO_SERVICES, "Play Games services are not available");
}

// Reports start, then finish, so kvGPG passes through CONNECTING or DISCONNECTING and ends as
// DISCONNECTED.
void kvGPGNoServices::_FailAuth(kvGPGAuthOperation operation) {
    if (_config.onAuthStarted) _config.onAuthStarted(operation);
    if (_config.onAuthFinished) _config.onAuthFinished(operation, Failure());
}

void kvGPGNoServices::StartAuthorizationUI() {
    _FailAuth(kvGPGAuthOperation::SIGN_IN);
}

void kvGPGNoServices::SignOut() {
    _FailAuth(kvGPGAuthOperation::SIGN_OUT);
}

void kvGPGNoServices::Open(const std::string&, kvGPGConflictPolicy, OpenCallback callback) {
    // Runs before Open returns, so the caller must not hold a lock that its callback takes.
    if (callback) callback(Failure(), {});
}

kvGPGStatus kvGPGNoServices::ReadBlocking(int64_t, const kvGPGSnapshotMetadata&, std::vector<uint8_t>&) {
    return Failure();
}

kvGPGStatus kvGPGNoServices::CommitBlocking(const kvGPGSnapshotMetadata&, const kvGPGSnapshotMetadataChange&,
                                            const std::vector<uint8_t>&) {
    return Failure();
}

void kvGPGNoServices::ShowSelectUIOperation(bool, bool, int32_t, const std::string&, UICallback callback) {
    // Callers may pass no callback, as kvGPG::OpenSavedGamesUI does; calling an empty
    // std::function would throw.
    if (callback) callback(Failure());
}

void kvGPGNoServices::FetchAllAchievements(FetchAllCallback callback) {
    // The list is empty because the fetch failed, so the status has to be checked before reading
    // it as "no achievements".
    if (callback) callback(Failure(), {});
}

void kvGPGNoServices::ShowAllAchievementsUI(UICallback callback) {
    if (callback) callback(Failure());
}

void kvGPGNoServices::ShowAllLeaderboardsUI(UICallback callback) {
    if (callback) callback(Failure());
}

void kvGPGNoServices::ShowLeaderboardUI(const std::string&, UICallback callback) {
    if (callback) callback(Failure());
}

/*
 * Runs sign-in and the loading and saving of snapshots, and carries the answers over to the main
 * thread. A load or save raises its busy flag, opens the slot, then reads or commits inside the
 * answer; the outcome is stored under _mutex until Update takes it out and calls the listeners.
 * Before Install there is no services object: loads and saves then end as failures along the same
 * path, while sign-in and sign-out send nothing.
 */
#include "kvlib/online/kvGPG.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/online/kvOnlineText.h"

#include "engine/core/Log.h"

#include <algorithm>

kvGPG* kvGPG::_instance = nullptr;
std::vector<kvGPGCbk*> kvGPG::_callbacks;

// Takes the raw number, so a value outside the enum, such as 7, passes the switch and gives
// "*invalid*".
const char* kvGPG::_ConnStateToStr(int32_t state) {
    switch (static_cast<kvGPGConnectionState>(state)) {
    case kvGPGConnectionState::UNKNOWN:
        return "UNKNOWN";
    case kvGPGConnectionState::CONNECTED:
        return "CONNECTED";
    case kvGPGConnectionState::DISCONNECTED:
        return "DISCONNECTED";
    case kvGPGConnectionState::CONNECTING:
        return "CONNECTING";
    case kvGPGConnectionState::DISCONNECTING:
        return "DISCONNECTING";
    }
    return "*invalid*";
}

void kvGPG::AddCallbacks(kvGPGCbk* listener) {
    if (!listener) return;
    _callbacks.insert(_callbacks.begin(), listener);
}

void kvGPG::RemoveCallbacks(kvGPGCbk* listener) {
    // Removes each entry of this listener, so one added twice is gone after one call; an unknown
    // one changes nothing.
    std::erase(_callbacks, listener);
}

kvGPG::kvGPG() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvGPG::~kvGPG() {
    // Cancels the services' outstanding answers before the fields they write go away.
    _services.reset();
    // Only the registered object clears the pointer, so destroying an older one leaves a newer one
    // reachable.
    if (_instance == this) _instance = nullptr;
}

void kvGPG::Install() {
    _services =
        kvGPGServices::Builder()
            .SetDefaultOnLog(3)
            .SetOnAuthActionStarted([this](kvGPGAuthOperation operation) { _OnAuthStarted(operation); })
            .SetOnAuthActionFinished([this](kvGPGAuthOperation operation, kvGPGStatus status) {
                _OnAuthFinished(operation, status);
            })
            .EnableSnapshots()
            .Create();
}

void kvGPG::_OnAuthStarted(kvGPGAuthOperation operation) {
    if (operation == kvGPGAuthOperation::SIGN_IN) _SetState(kvGPGConnectionState::CONNECTING);
    if (operation == kvGPGAuthOperation::SIGN_OUT) _SetState(kvGPGConnectionState::DISCONNECTING);
}

void kvGPG::_OnAuthFinished(kvGPGAuthOperation operation, const kvGPGStatus& status) {
    // A sign-out ends here whatever its status; only a successful sign-in moves on to CONNECTED.
    // The state changes at once but listeners hear of it at the next Update, so GetState may
    // already be ahead of the event they receive.
    _SetState(kvGPGConnectionState::DISCONNECTED);
    AuthEvent event{operation, IsSuccess(status), DebugString(status), false};
    if (operation == kvGPGAuthOperation::SIGN_IN) {
        // Reads and clears the flag in one step, so one request marks one finished sign-in; a
        // later sign-in that nobody asked for arrives with false.
        event.requestedByService = _signInRequested.exchange(false);
        if (event.success) _SetState(kvGPGConnectionState::CONNECTED);
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _authEvents.push_back(std::move(event));
}

void kvGPG::_DeliverAuth(const AuthEvent& event) {
    if (event.operation == kvGPGAuthOperation::SIGN_OUT) {
        for (kvGPGCbk* listener : _Listeners())
            listener->kvGPGDisconnected();
        return;
    }
    if (event.operation != kvGPGAuthOperation::SIGN_IN) return;
    std::string error;
    if (!event.success) {
        error = kvOnlineText::Get("no_connection") + "\n" + event.debug;
        // In an instant app, a failed sign-in that was not requested is followed by one attempt
        // with the sign-in screen. The flag is raised first so that this attempt counts as
        // requested, and its failure does not open the screen again.
        if (!event.requestedByService && kvGame::_googleplay_instant) {
            _signInRequested.store(true);
            if (_services) _services->StartAuthorizationUI();
        }
    }
    for (kvGPGCbk* listener : _Listeners())
        listener->kvGPGConnected(event.success, error);
}

// Returns a copy, so a listener that adds or removes listeners during its call does not invalidate
// the iterators of the running loop.
std::vector<kvGPGCbk*> kvGPG::_Listeners() {
    return _callbacks;
}

void kvGPG::Connect() {
    _signInRequested.store(true);
    if (_services) _services->StartAuthorizationUI();
}

void kvGPG::Disconnect() {
    if (_services) _services->SignOut();
}

void kvGPG::LoadGame(const std::string& name) {
    // Raised before the request, because the answer may come before Open returns.
    _loading.store(true);
    if (!_services) {
        _OnLoadOpened(kvGPGNoServices::Failure(), {});
        return;
    }
    _services->Open(
        name.empty() ? DEFAULT_SNAPSHOT : name, kvGPGConflictPolicy::LONGEST_PLAYTIME,
        [this](kvGPGStatus status, kvGPGSnapshotMetadata metadata) { _OnLoadOpened(status, metadata); });
}

void kvGPG::_OnLoadOpened(const kvGPGStatus& status, const kvGPGSnapshotMetadata& metadata) {
    bool success = false;
    std::vector<uint8_t> bytes;
    if (IsSuccess(status) && _services) {
        // Reads before taking the lock: this can block for up to 10 seconds, and Update needs the
        // same mutex.
        success = IsSuccess(_services->ReadBlocking(kvGPGServices::READ_TIMEOUT_MS, metadata, bytes));
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // A failed load keeps the bytes and time of the last good one, so those alone do not tell that
    // a load worked.
    if (success) {
        _loadedBytes = std::move(bytes);
        // Milliseconds to whole seconds: 1999 becomes 1.
        _loadedTime = metadata.LastModifiedTime() / 1000;
    }
    _loadSuccess = success;
    _loadFinished = true;
    _loading.store(false);
}

void kvGPG::SaveGame(const std::vector<uint8_t>& bytes, const std::string& description, int64_t progressValue,
                     double playedSeconds, const std::string& name) {
    _saving.store(true);
    kvGPGSnapshotMetadataChange change = kvGPGSnapshotMetadataChange::Builder()
                                             .SetProgressValue(progressValue)
                                             .SetPlayedTime(static_cast<int64_t>(playedSeconds * 1000))
                                             .SetDescription(description)
                                             .Create();
    if (!_services) {
        _OnSaveOpened(kvGPGNoServices::Failure(), {}, bytes, change);
        return;
    }
    // The bytes and the change are captured by value, since the answer may come after the caller's
    // buffers are gone.
    _services->Open(name.empty() ? DEFAULT_SNAPSHOT : name, kvGPGConflictPolicy::LONGEST_PLAYTIME,
                    [this, bytes, change](kvGPGStatus status, kvGPGSnapshotMetadata metadata) {
                        _OnSaveOpened(status, metadata, bytes, change);
                    });
}

void kvGPG::_OnSaveOpened(const kvGPGStatus& status, const kvGPGSnapshotMetadata& metadata,
                          const std::vector<uint8_t>& bytes, const kvGPGSnapshotMetadataChange& change) {
    bool success = false;
    // Nothing is committed when the slot could not be opened. Like the read, this blocks, so it
    // stays outside the lock.
    if (IsSuccess(status) && _services)
        success = IsSuccess(_services->CommitBlocking(metadata, change, bytes));
    std::lock_guard<std::mutex> lock(_mutex);
    _saveSuccess = success;
    _saveFinished = true;
    _saving.store(false);
}

void kvGPG::OpenSavedGamesUI() {
    if (_services) _services->ShowSelectUIOperation(false, false, 1, SELECT_UI_TITLE, nullptr);
}

void kvGPG::OnActivityResult(int32_t requestCode, int32_t resultCode) {
    if (_services) _services->OnActivityResult(requestCode, resultCode);
}

// Returns a copy: a reference would be read after the lock is released, while a later load could
// replace the bytes.
std::vector<uint8_t> kvGPG::GetLoadedBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _loadedBytes;
}

int64_t kvGPG::GetLoadedTime() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _loadedTime;
}

void kvGPG::Update(float) {
    std::vector<AuthEvent> auth;
    bool saved = false, saveSuccess = false, loaded = false, loadSuccess = false;
    {
        // The lock covers only the taking of results. Listeners run without it, because a request
        // they make can be answered on this same thread, and that answer locks _mutex again;
        // std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(_mutex);
        auth.swap(_authEvents);
        // Swapping with false takes the flag and clears it, so a finished save is reported once;
        // the success value counts only when the flag was set.
        std::swap(saved, _saveFinished);
        saveSuccess = _saveSuccess;
        std::swap(loaded, _loadFinished);
        loadSuccess = _loadSuccess;
    }
    for (const AuthEvent& event : auth)
        _DeliverAuth(event);
    if (saved) {
        for (kvGPGCbk* listener : _Listeners())
            listener->kvGPGGameSaved(saveSuccess);
    }
    if (loaded) {
        for (kvGPGCbk* listener : _Listeners())
            listener->kvGPGGameLoaded(loadSuccess);
    }
}

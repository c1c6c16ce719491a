/*
 * Coordinates cloud saves through a replaceable backend. Uploads are held back until the cloud
 * copy has been read once with success, so a local save can't overwrite a copy nobody has
 * compared. Loads requested too early wait for the backend, and failed first loads are repeated
 * after growing pauses. Update drives the waiting load, the retry and the held upload, so it must
 * be called regularly.
 */
#include "kvlib/online/kvCloudSave.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/online/kvCloudSaveGPGInterface.h"
#include "kvlib/online/kvOnlineText.h"

#include "engine/core/Log.h"

#include <algorithm>

kvCloudSave* kvCloudSave::_instance = nullptr;

kvCloudSave::kvCloudSave() : kvCloudSave(std::make_unique<kvCloudSaveGPGInterface>()) {}

kvCloudSave::kvCloudSave(std::unique_ptr<kvCloudSaveInterface> interface) : _interface(std::move(interface)) {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvCloudSave::~kvCloudSave() {
    if (_instance == this) _instance = nullptr;
}

void kvCloudSave::Install() {
    if (_interface) _interface->Install();
}

void kvCloudSave::Uninstall() {
    if (_interface) _interface->Uninstall();
}

void kvCloudSave::Connect() {
    _lastError.clear();
    if (_interface) _interface->Connect();
}

void kvCloudSave::Disconnect() {
    _lastError.clear();
    if (_interface) _interface->Disconnect();
}

std::string kvCloudSave::GetLocId() const {
    return _interface ? _interface->GetLocId() : std::string();
}

void kvCloudSave::SaveToCloud(const Block& bytes, float playTimeSeconds) {
    // A save that was not written hands over nothing: no reason to touch the cloud copy.
    if (bytes.empty()) return;
    // Only the newest save is held; an earlier one waiting here is replaced.
    if (!_startupCompared) {
        _held = Upload{bytes, playTimeSeconds};
        return;
    }
    // A save may still be waiting for the backend after the comparison; this newer one supersedes
    // it.
    _held.reset();
    _Send(bytes, playTimeSeconds);
}

void kvCloudSave::_Send(const Block& bytes, float playTimeSeconds) {
    if (!_interface || !_interface->IsReady()) return;
    if (_interface->IsSupported()) {
        _lastError.clear();
        _interface->SaveToCloud(bytes, playTimeSeconds);
    } else {
        _lastError = kvOnlineText::Get("csnotsupported");
    }
}

void kvCloudSave::_SendHeldIfReady() {
    if (!_held || !_startupCompared || !_interface || !_interface->IsReady()) return;
    // The upload is moved out and the slot emptied before sending, so it can't be sent twice.
    Upload upload = std::move(*_held);
    _held.reset();
    _Send(upload.bytes, upload.playTime);
}

bool kvCloudSave::LoadFromCloud(LoadCallback callback) {
    if (!_interface) return false;
    _lastError.clear();
    // There is one callback slot: a new request replaces the previous callback and cancels any
    // planned retry. A negative _retryIn means no retry is planned.
    _pendingCallback = std::move(callback);
    _retryIn = -1;
    _retryCallback = nullptr;
    return _StartLoad();
}

bool kvCloudSave::_StartLoad() {
    if (!_interface->IsReady()) {
        // True here means the request was accepted; Update starts it once the backend is ready.
        _pendingLoad = true;
        return true;
    }
    if (_interface->IsSupported()) {
        _interface->LoadFromCloud();
        return true;
    }
    _lastError = kvOnlineText::Get("csnotsupported");
    return false;
}

void kvCloudSave::Update(float dt) {
    if (_pendingLoad && _interface && _interface->IsReady()) {
        _pendingLoad = false;
        _lastError.clear();
        _StartLoad();
    }
    _UpdateRetry(dt);
    _SendHeldIfReady();
    if (_interface) _interface->Update(dt);
}

void kvCloudSave::_UpdateRetry(float dt) {
    if (_retryIn < 0 || _startupCompared || !_interface || _pendingLoad) return;
    // The pause only runs while connected: a retry while signed out would fail at once.
    if (!_interface->IsConnected()) return;
    // The pause stops at 0 instead of going negative, which would cancel the retry: 0.5 s left and
    // a step of 0.8 s give 0. It then stays at 0 until the backend is ready.
    _retryIn = std::max(0.0f, _retryIn - dt);
    if (_retryIn > 0 || !_interface->IsReady()) return;
    _retryIn = -1;
    // The callback goes back into its slot before the load starts, so it is in place when the
    // answer comes.
    _pendingCallback = std::move(_retryCallback);
    _retryCallback = nullptr;
    engine::log("cloud save: reading the cloud copy again");
    _StartLoad();
}

void kvCloudSave::RetryLoadNow() {
    // Only a running pause is cut short; the next Update that finds the backend connected and
    // ready starts the load.
    if (_retryIn > 0) _retryIn = 0;
}

void kvCloudSave::LoadingCompleted(const std::vector<Block>& blocks, bool success) {
    if (!success) _ReportError("load_error");
    // The slot is emptied before the callback runs, so the callback can request another load
    // without its new entry being wiped afterwards.
    LoadCallback callback = std::move(_pendingCallback);
    _pendingCallback = nullptr;
    if (!success && !_startupCompared) {
        // Keep the comparison's callback for the next attempt; the pause grows each time.
        _cloudUnread = true;
        _retryCallback = callback;
        _retryIn = _retryPause;
        engine::log("cloud save: the cloud copy could not be read; trying again in %.0f s of connection",
                    _retryPause);
        // Each failure doubles the pause, up to the maximum: a first pause of p is followed by 2p,
        // then 4p.
        _retryPause = std::min(_retryPause * 2, MAX_RETRY_PAUSE);
    }
    // The callback also hears about failures and is called again after a retry, so it must cope
    // with several calls.
    if (callback) callback(blocks, success);
    if (success) {
        // Set only after the callback returns: a save made inside it is still held, replaces any
        // older held save, and is the one sent below.
        _startupCompared = true;
        _cloudUnread = false;
        _retryIn = -1;
        _retryCallback = nullptr;
        _retryPause = FIRST_RETRY_PAUSE;
    }
    _SendHeldIfReady();
}

void kvCloudSave::SavingCompleted(bool success) {
    if (success) return;
    _ReportError("save_error");
    // Analytics gets a fixed code, while _lastError takes the localised text.
    _lastError = kvOnlineText::Get("cstoclouderror");
}

void kvCloudSave::_ReportError(const std::string& info) {
    if (kvAnalytics* analytics = kvAnalytics::Get())
        analytics->AddEvent(kvAnalytics::EventUI, kvAnalytics::ParamAction, "cloud_save",
                            kvAnalytics::ParamInfo, info);
}

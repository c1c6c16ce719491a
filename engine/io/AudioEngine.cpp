/*
 * Keeps a table of playbacks by id and mirrors it onto a lazily chosen back end. Calls that take
 * an id look it up in _playbacks first, so unknown ids never reach the back end. The table holds
 * the path, volume and paused flag, while the back end decides whether a sound has ended. Entries
 * of ended sounds are dropped in update and in getState.
 */
#include "engine/io/AudioEngine.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#ifndef __EMSCRIPTEN__
#include "engine/io/SdlAudioBackend.h"
#endif
#include "engine/io/SilentAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float clampVolume(float volume) {
    // NaN is caught first because std::clamp would pass it through: its comparisons are all false.
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}
} // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine engine;
    return &engine;
}

void AudioEngine::reset() {
    AudioEngine* engine = getInstance();
    // The sounds are stopped while their back end still exists; dropping it first would only clear
    // the table.
    engine->stopAll();
    engine->_backendPtr.reset();
    engine->_kind = BackendKind::AUTO;
}

void AudioEngine::setBackendKind(BackendKind kind) {
    _kind = kind;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    stopAll();
    // A null pointer here leaves the choice to the next call of _backend.
    _backendPtr = std::move(backend);
}

AudioBackend& AudioEngine::_backend() {
    if (!_backendPtr) {
#ifndef __EMSCRIPTEN__
        if (_kind == BackendKind::AUTO) {
            std::string error;
            _backendPtr = SdlAudioBackend::open(error);
            if (!_backendPtr) log("AudioEngine: no audio device (%s), sound is silent", error.c_str());
        }
#endif
        // Reached for SILENT, for a device that would not open, and on Emscripten when no back end
        // was set, so the returned reference is always valid.
        if (!_backendPtr) _backendPtr = std::make_unique<SilentAudioBackend>();
    }
    return *_backendPtr;
}

const char* AudioEngine::getBackendName() {
    return _backend().getName();
}

std::string AudioEngine::_resolve(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) log("AudioEngine: cannot find %s", path.c_str());
    return full;
}

bool AudioEngine::preload(const std::string& path) {
    std::string full = _resolve(path);
    return !full.empty() && _backend().preload(full);
}

void AudioEngine::uncache(const std::string& path) {
    // Looks the path up directly instead of through _resolve, so uncaching a missing file logs
    // nothing.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return;
    for (auto it = _playbacks.begin(); it != _playbacks.end();) {
        if (it->second.path == full) {
            // Playbacks of the file are stopped before its cached data is dropped below.
            _backend().stop(it->first);
            it = _playbacks.erase(it);
        } else {
            ++it;
        }
    }
    _backend().uncache(full);
}

void AudioEngine::uncacheAll() {
    stopAll();
    _backend().uncacheAll();
}

int AudioEngine::play(const std::string& path, bool loop, float volume) {
    std::string full = _resolve(path);
    if (full.empty()) return INVALID_AUDIO_ID;
    int id = _nextId;
    // Wraps from INT32_MAX to 0, so the counter never yields INVALID_AUDIO_ID. An id is used up
    // even when the back end then refuses to play.
    _nextId = _nextId == INT32_MAX ? 0 : _nextId + 1;
    volume = clampVolume(volume);
    if (!_backend().play(id, full, loop, volume)) return INVALID_AUDIO_ID;
    _playbacks[id] = Playback{full, loop, volume, false};
    return id;
}

void AudioEngine::setVolume(int id, float volume) {
    auto found = _playbacks.find(id);
    if (found == _playbacks.end()) return;
    found->second.volume = clampVolume(volume);
    _backend().setVolume(id, found->second.volume);
}

float AudioEngine::getVolume(int id) const {
    auto found = _playbacks.find(id);
    return found == _playbacks.end() ? 0.0f : found->second.volume;
}

void AudioEngine::stop(int id) {
    auto found = _playbacks.find(id);
    if (found == _playbacks.end()) return;
    _playbacks.erase(found);
    _backend().stop(id);
}

void AudioEngine::stopAll() {
    // Uses _backendPtr rather than _backend(), so stopping with nothing started does not open an
    // audio device.
    if (!_backendPtr) {
        _playbacks.clear();
        return;
    }
    for (const auto& [id, playback] : _playbacks)
        _backendPtr->stop(id);
    _playbacks.clear();
}

void AudioEngine::pause(int id) {
    auto found = _playbacks.find(id);
    if (found == _playbacks.end() || found->second.paused) return;
    found->second.paused = true;
    _backend().pause(id);
}

void AudioEngine::resume(int id) {
    auto found = _playbacks.find(id);
    if (found == _playbacks.end() || !found->second.paused) return;
    found->second.paused = false;
    _backend().resume(id);
}

void AudioEngine::pauseAll() {
    // pause changes only the flag of an entry and never erases, so the iteration stays valid.
    for (auto& [id, playback] : _playbacks)
        pause(id);
}

void AudioEngine::resumeAll() {
    for (auto& [id, playback] : _playbacks)
        resume(id);
}

AudioState AudioEngine::getState(int id) {
    auto found = _playbacks.find(id);
    if (found == _playbacks.end()) return AudioState::NONE;
    // A sound may have ended since the last update, so the back end is asked before the flag is
    // trusted.
    if (!_backend().isActive(id)) {
        _playbacks.erase(found);
        return AudioState::NONE;
    }
    return found->second.paused ? AudioState::PAUSED : AudioState::PLAYING;
}

void AudioEngine::update(double dt) {
    if (!_backendPtr) return;
    // The back end advances first, so sounds that end in this frame are swept right below. Paused
    // ones count as active and stay.
    _backendPtr->update(dt);
    // Forget the ids that ended, so the table does not grow with every one-shot.
    for (auto it = _playbacks.begin(); it != _playbacks.end();) {
        if (_backendPtr->isActive(it->first)) {
            ++it;
        } else {
            it = _playbacks.erase(it);
        }
    }
}

} // namespace engine

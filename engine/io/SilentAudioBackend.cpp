/*
 * Simulates playback without a device. `play` stores a sound's length as time remaining, `update`
 * counts it down, and an id is active for as long as its entry exists. Lengths are cached by path,
 * apart from the playbacks, so uncaching a file does not disturb sounds already started.
 */
#include "engine/io/SilentAudioBackend.h"

#include "engine/io/AudioDuration.h"

namespace engine {

double SilentAudioBackend::_duration(const std::string& fullPath) {
    auto found = _durations.find(fullPath);
    if (found != _durations.end()) return found->second;
    double seconds = audioFileDuration(fullPath);
    // Unknown lengths are cached too, so an unreadable file is not measured again until it is
    // uncached.
    _durations[fullPath] = seconds;
    return seconds;
}

bool SilentAudioBackend::preload(const std::string& fullPath) {
    _duration(fullPath);
    return true;
}

bool SilentAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume) {
    Playback playback;
    playback.loop = loop;
    double seconds = _duration(fullPath);
    playback.remaining = seconds > 0 ? seconds : 0; // unknown: ends at the next update
    // Playing an id again replaces its entry, restarting the time and clearing any pause.
    _playing[id] = playback;
    return true;
}

void SilentAudioBackend::pause(int id) {
    auto found = _playing.find(id);
    if (found != _playing.end()) found->second.paused = true;
}

void SilentAudioBackend::resume(int id) {
    auto found = _playing.find(id);
    if (found != _playing.end()) found->second.paused = false;
}

void SilentAudioBackend::update(double dt) {
    for (auto it = _playing.begin(); it != _playing.end();) {
        Playback& playback = it->second;
        if (!playback.loop && !playback.paused) {
            // A negative step counts as zero, so time never runs backwards.
            playback.remaining -= dt > 0 ? dt : 0;
            // The update that uses up the sound's time ends it (with slack for summed frame times).
            if (playback.remaining <= 1e-9) {
                // Erasing returns the next entry, so the increment below must be skipped.
                it = _playing.erase(it);
                continue;
            }
        }
        ++it;
    }
}

} // namespace engine

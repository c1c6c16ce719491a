/*
 * Plays sounds through SDL2_mixer, addressing each playback by the caller's id. `play` gets a
 * decoded chunk from the cache, starts it on a free mixer channel and records the pairing in two
 * tables, id to channel and channel to id. The other per-id calls go through `_channelOf`, which
 * checks one table against the other, so a stale id cannot touch a newer sound. The tables are not
 * locked here, so calls must not overlap.
 */
#include "engine/io/SdlAudioBackend.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

constexpr int FREQUENCY = 44100;
constexpr int CHANNELS = 2;
constexpr int BUFFER_SAMPLES = 1024;
constexpr int INITIAL_MIXER_CHANNELS = 32;
constexpr int MAX_MIXER_CHANNELS = 256;
// The music, the largest sound, weighs under a megabyte.
constexpr std::uintmax_t MAX_SOUND_FILE_SIZE = std::uintmax_t{32} << 20;

// NaN becomes silence before the clamp, since a clamp lets NaN through and rounding it to an
// integer has no defined result. With the mixer's maximum of 128, a volume of 0.5 gives 64.
int mixVolume(float volume) {
    float clamped = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
    return static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME));
}

} // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // A missing OGG decoder is only logged, because the device can still play other formats.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log("AudioEngine: SDL2_mixer has no OGG decoder: %s", Mix_GetError());
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, CHANNELS, BUFFER_SAMPLES) != 0) {
        error = Mix_GetError();
        // Undoes the steps already taken, since no backend object exists yet whose destructor
        // would do it.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend);
    // The owner table takes its size from the count the mixer reports, as channel numbers index it
    // directly; -1 marks a channel without an owner.
    int channels = Mix_AllocateChannels(INITIAL_MIXER_CHANNELS);
    backend->_ownerByChannel.assign(static_cast<size_t>(channels), -1);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    // Sounds stop and chunks are freed while the mixer is still open; after that the layers close
    // in the reverse order of `open`.
    Mix_HaltChannel(-1);
    uncacheAll();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the cached chunk or decodes the file. The cache owns the chunk, so callers must not free
// it. Failures are not cached, and the next call tries the file again.
Mix_Chunk* SdlAudioBackend::_chunk(const std::string& fullPath) {
    auto found = _chunks.find(fullPath);
    if (found != _chunks.end()) return found->second;
    // A sound is decoded whole into memory: refuse a file far larger than any of the game's.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fullPath, error);
    // When the size cannot be read, decoding is still attempted and reports its own error.
    if (!error && size > MAX_SOUND_FILE_SIZE) {
        log("AudioEngine: %s is too large to decode (%ju bytes)", fullPath.c_str(), size);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        log("AudioEngine: cannot decode %s: %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    _chunks[fullPath] = chunk;
    return chunk;
}

bool SdlAudioBackend::preload(const std::string& fullPath) {
    return _chunk(fullPath) != nullptr;
}

void SdlAudioBackend::uncache(const std::string& fullPath) {
    auto found = _chunks.find(fullPath);
    if (found == _chunks.end()) return;
    Mix_FreeChunk(found->second); // halts the channels still playing it
    _chunks.erase(found);
}

void SdlAudioBackend::uncacheAll() {
    for (auto& [path, chunk] : _chunks)
        Mix_FreeChunk(chunk);
    _chunks.clear();
}

bool SdlAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume) {
    Mix_Chunk* chunk = _chunk(fullPath);
    if (!chunk) return false;
    // Channel -1 asks for the first free one. The loop argument counts repeats: -1 repeats
    // forever, 0 plays once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && _ownerByChannel.size() < MAX_MIXER_CHANNELS) {
        // Every channel busy: grow the mixer rather than drop the sound.
        int channels = Mix_AllocateChannels(static_cast<int>(_ownerByChannel.size() * 2));
        _ownerByChannel.resize(static_cast<size_t>(channels), -1);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || static_cast<size_t>(channel) >= _ownerByChannel.size()) {
        log("AudioEngine: cannot play %s: %s", fullPath.c_str(), Mix_GetError());
        return false;
    }
    // A channel keeps the volume of its last sound, so it is set for each playback, once the
    // channel is known.
    Mix_Volume(channel, mixVolume(volume));
    // The mixer picked a free channel, so its previous owner's sound is over; that id's entry goes
    // before the channel changes hands.
    int previous = _ownerByChannel[static_cast<size_t>(channel)];
    if (previous >= 0) _channelById.erase(previous);
    _ownerByChannel[static_cast<size_t>(channel)] = id;
    _channelById[id] = channel;
    return true;
}

int SdlAudioBackend::_channelOf(int id) {
    auto found = _channelById.find(id);
    if (found == _channelById.end()) return -1;
    int channel = found->second;
    // The channel has passed to another id or been released, so the leftover entry is dropped and
    // the id counts as ended.
    if (_ownerByChannel[static_cast<size_t>(channel)] != id) {
        _channelById.erase(found);
        return -1;
    }
    return channel;
}

void SdlAudioBackend::setVolume(int id, float volume) {
    int channel = _channelOf(id);
    if (channel >= 0) Mix_Volume(channel, mixVolume(volume));
}

void SdlAudioBackend::stop(int id) {
    int channel = _channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    // Both tables are cleared together, so later calls with this id find nothing and do nothing.
    _ownerByChannel[static_cast<size_t>(channel)] = -1;
    _channelById.erase(id);
}

void SdlAudioBackend::pause(int id) {
    int channel = _channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::resume(int id) {
    int channel = _channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

bool SdlAudioBackend::isActive(int id) {
    int channel = _channelOf(id);
    if (channel < 0) return false;
    if (Mix_Playing(channel) != 0) return true; // also true while paused
    // The sound ended by itself; this query is where its entries are released.
    _ownerByChannel[static_cast<size_t>(channel)] = -1;
    _channelById.erase(id);
    return false;
}

} // namespace engine

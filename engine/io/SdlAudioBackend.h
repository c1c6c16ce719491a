#pragma once

#include "engine/io/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

// Plays through SDL2_mixer: each file decoded once into a chunk, each playback on a mixer channel.
// A channel can be reused by a newer playback once its sound ended, so every channel remembers which
// id owns it, and an id whose channel moved on counts as ended.
class SdlAudioBackend : public AudioBackend {
  public:
    // Opens the default audio device; null (with the reason in `error`) when there is none.
    static std::unique_ptr<SdlAudioBackend> open(std::string& error);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* getName() const override { return "sdl2_mixer"; }
    bool preload(const std::string& fullPath) override;
    void uncache(const std::string& fullPath) override;
    void uncacheAll() override;

    bool play(int id, const std::string& fullPath, bool loop, float volume) override;
    void setVolume(int id, float volume) override;
    void stop(int id) override;
    void pause(int id) override;
    void resume(int id) override;
    bool isActive(int id) override;

  private:
    SdlAudioBackend() = default;
    Mix_Chunk* _chunk(const std::string& fullPath);
    int _channelOf(int id); // -1 when the id no longer owns a channel

    std::map<std::string, Mix_Chunk*> _chunks;
    std::map<int, int> _channelById;
    std::vector<int> _ownerByChannel;
};

} // namespace engine

#pragma once

#include "engine/io/AudioBackend.h"

#include <map>
#include <string>

namespace engine {

// Plays nothing but keeps the ids and their states as a real device would: a looping sound plays
// until stopped; a one-shot sound ends once its real length has passed in frame time (`update`), or
// at the next update when its length cannot be read. Used headless and when no audio device opens.
class SilentAudioBackend : public AudioBackend {
  public:
    const char* getName() const override { return "silent"; }
    bool preload(const std::string& fullPath) override;
    void uncache(const std::string& fullPath) override { _durations.erase(fullPath); }
    void uncacheAll() override { _durations.clear(); }

    bool play(int id, const std::string& fullPath, bool loop, float volume) override;
    void setVolume(int id, float volume) override {}
    void stop(int id) override { _playing.erase(id); }
    void pause(int id) override;
    void resume(int id) override;
    bool isActive(int id) override { return _playing.count(id) != 0; }
    void update(double dt) override;

  private:
    double _duration(const std::string& fullPath);

    struct Playback {
        bool loop = false;
        bool paused = false;
        double remaining = 0; // seconds of sound left for one-shots
    };
    std::map<std::string, double> _durations; // negative: unknown
    std::map<int, Playback> _playing;
};

} // namespace engine

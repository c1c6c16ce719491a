#pragma once

#include <string>

namespace engine {

// What plays the sounds. The audio engine owns the ids and hands them down; a back end only keeps
// track of what each id is doing. Paths are full paths. Main thread only.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual const char* getName() const = 0;
    // Loads (decodes) a file ahead of its first play; false when it cannot be used.
    virtual bool preload(const std::string& fullPath) = 0;
    virtual void uncache(const std::string& fullPath) = 0;
    virtual void uncacheAll() = 0;

    // Starts a playback under `id`; it sounds (is active) from the moment this returns true.
    virtual bool play(int id, const std::string& fullPath, bool loop, float volume) = 0;
    virtual void setVolume(int id, float volume) = 0;
    virtual void stop(int id) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    // True while the playback has not ended (paused ones included).
    virtual bool isActive(int id) = 0;
    // Once per frame with the frame time.
    virtual void update(double dt) {}
};

} // namespace engine

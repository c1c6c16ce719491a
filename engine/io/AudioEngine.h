#pragma once

#include "engine/io/AudioBackend.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

enum class AudioState {
    NONE,    // unknown id, stopped, or ended
    PLAYING, // from the moment play() returns the id
    PAUSED,
};

// Sound playback by id. Paths are resolved through FileUtils. The back end is chosen on first use:
// SDL2_mixer when an audio device opens, else (or when SILENT is asked for) a silent one that keeps
// the same ids and states. Main thread only; call update(dt) once per frame.
class AudioEngine {
  public:
    static constexpr int INVALID_AUDIO_ID = -1;
    enum class BackendKind { AUTO, SILENT };

    static AudioEngine* getInstance();
    // Stops everything and drops the back end; the next use chooses again. Ids keep increasing.
    static void reset();

    // Taken into account when the back end is next chosen (headless runs ask for SILENT).
    void setBackendKind(BackendKind kind);
    // Replaces the back end (stopping everything first).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    const char* getBackendName();

    // Decodes ahead of the first play; false when the file is missing or unusable.
    bool preload(const std::string& path);
    void uncache(const std::string& path);
    void uncacheAll();

    // The new playback's id, or INVALID_AUDIO_ID when the file is missing or cannot be played.
    // Volume 0..1.
    int play(const std::string& path, bool loop = false, float volume = 1.0f);
    void setVolume(int id, float volume);
    float getVolume(int id) const; // 0 for unknown ids
    void stop(int id);
    void stopAll();
    void pause(int id);
    void resume(int id);
    void pauseAll();
    void resumeAll();

    AudioState getState(int id);
    bool isPlaying(int id) { return getState(id) == AudioState::PLAYING; }

    // Lets the back end end what has finished.
    void update(double dt);

  private:
    AudioEngine() = default;
    AudioBackend& _backend();
    std::string _resolve(const std::string& path) const;

    struct Playback {
        std::string path;
        bool loop = false;
        float volume = 1;
        bool paused = false;
    };
    BackendKind _kind = BackendKind::AUTO;
    std::unique_ptr<AudioBackend> _backendPtr;
    std::map<int, Playback> _playbacks;
    int _nextId = 0;
};

} // namespace engine

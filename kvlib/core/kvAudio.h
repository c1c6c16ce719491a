#pragma once

#include "kvlib/core/kvManager.h"

#include <map>
#include <string>

// The framework's audio service: short sound names mapped to their files, played through the
// engine's audio engine. Main thread only.
class kvAudio : public kvManager {
  public:
    static constexpr const char* SOUND_DIR = "sounds/";
    static constexpr const char* SOUND_EXTENSION = "ogg";

    static kvAudio* Get() { return _instance; }

    kvAudio();
    ~kvAudio() override;
    kvAudio(const kvAudio&) = delete;
    kvAudio& operator=(const kvAudio&) = delete;

    // Maps the name to "sounds/<name>.ogg" and has the engine decode it ahead of use.
    void Preload(const std::string& name);
    // The engine's audio id; invalid (-1) for a name never preloaded.
    int Play(const std::string& name, bool loop);
    void SetVolume(int audioId, float volume);
    void Stop(int audioId);
    bool IsPlaying(int audioId);
    // Nothing to do on this platform.
    void KeepOtherMusicsPlaying() {}
    // Everything stops, music included; the game restarts its music on return.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground() {}

    const std::map<std::string, std::string>& GetFiles() const { return _files; }
    static std::string _GenerateFileName(const std::string& name);

  private:
    static kvAudio* _instance;
    std::map<std::string, std::string> _files;
};

#pragma once

#include "engine/io/AudioBackend.h"

#include <string>

namespace platform {

// Sound through the page's Web Audio context. The browser decodes the files (OGG included); the
// context starts on the first touch or key, as browsers require, and sounds played before that are
// skipped (they would all burst out at the first touch).
class WebAudioBackend : public engine::AudioBackend {
  public:
    const char* getName() const override { return "web-audio"; }
    bool preload(const std::string& fullPath) override;
    void uncache(const std::string& fullPath) override;
    void uncacheAll() override;
    bool play(int id, const std::string& fullPath, bool loop, float volume) override;
    void setVolume(int id, float volume) override;
    void stop(int id) override;
    void pause(int id) override;
    void resume(int id) override;
    bool isActive(int id) override;
};

} // namespace platform

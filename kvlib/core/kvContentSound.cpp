#include "kvlib/core/kvContentSound.h"

#include "engine/io/AudioEngine.h"

kvContentSound::kvContentSound(std::string fileName, bool keep) : kvContent(std::move(fileName), keep, 0) {}

void kvContentSound::Load() {
    _SetElapsed(0);
    _SetState(LOADED);
    // The preloaded sound stays cached after an unload; a missing file is logged by the engine.
    engine::AudioEngine::getInstance()->preload(GetName());
}

#include "kvlib/core/kvContentSound.h"

#include "kvlib/core/kvAudio.h"

#include "engine/core/Log.h"

kvContentSound::kvContentSound(std::string fileName, bool keep) : kvContent(std::move(fileName), keep, 0) {}

void kvContentSound::Load() {
    _SetElapsed(0);
    _SetState(LOADED);
    // The audio service plays only the names it preloaded itself, so the sound goes through it. The
    // preloaded sound stays cached after an unload; a missing file is logged by the engine.
    if (kvAudio* audio = kvAudio::Get())
        audio->Preload(GetName());
    else
        engine::log("no audio service to preload the sound %s", GetName().c_str());
}

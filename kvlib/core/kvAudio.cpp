/*
 * Maps short sound names to file paths and forwards playback to the engine's audio engine. Preload
 * fills the map that Play looks names up in, so it must come first; the other calls take the audio
 * id that Play returned.
 */
#include "kvlib/core/kvAudio.h"

#include "engine/core/Log.h"
#include "engine/io/AudioEngine.h"

kvAudio* kvAudio::_instance = nullptr;

kvAudio::kvAudio() {
    if (_instance) engine::log("already existing singleton");
    // The newest instance takes over even when one exists; the destructor clears the pointer only
    // if it still refers to the object being destroyed.
    _instance = this;
}

kvAudio::~kvAudio() {
    if (_instance == this) _instance = nullptr;
}

std::string kvAudio::_GenerateFileName(const std::string& name) {
    return std::string(SOUND_DIR) + name + "." + SOUND_EXTENSION;
}

void kvAudio::Preload(const std::string& name) {
    const std::string path = _GenerateFileName(name);
    _files[name] = path;
    engine::AudioEngine::getInstance()->preload(path);
}

int kvAudio::Play(const std::string& name, bool loop) {
    auto it = _files.find(name);
    // An unknown name is logged and not loaded on demand.
    if (it == _files.end()) {
        engine::log("sound %s was not preloaded", name.c_str());
        return engine::AudioEngine::INVALID_AUDIO_ID;
    }
    return engine::AudioEngine::getInstance()->play(it->second, loop, 1.0f);
}

void kvAudio::SetVolume(int audioId, float volume) {
    engine::AudioEngine::getInstance()->setVolume(audioId, volume);
}

void kvAudio::Stop(int audioId) {
    engine::AudioEngine::getInstance()->stop(audioId);
}

bool kvAudio::IsPlaying(int audioId) {
    return engine::AudioEngine::getInstance()->isPlaying(audioId);
}

void kvAudio::applicationDidEnterBackground() {
    // _files is kept, so the names can still be played after the return.
    engine::AudioEngine::getInstance()->stopAll();
}

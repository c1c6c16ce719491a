/*
 * Turns the engine's audio calls into calls on the page's JavaScript object. A method passes its
 * arguments to the matching EM_JS function, and yes/no answers return as ints that are compared
 * with zero. The class adds no state of its own, so the caller's id is the only link between a
 * play and the later volume, pause, resume, stop and active calls.
 */
#include "platform/web/WebAudioBackend.h"

#include <emscripten/emscripten.h>

// The page's quarnAudio object does the work; these only cross over.
EM_JS(int, quarn_audio_preload, (const char* path),
      { return Module.quarnAudio.preload(UTF8ToString(path)); });
EM_JS(void, quarn_audio_uncache, (const char* path), { Module.quarnAudio.uncache(UTF8ToString(path)); });
EM_JS(void, quarn_audio_uncache_all, (), { Module.quarnAudio.uncacheAll(); });
// UTF8ToString copies the path into a JavaScript string, so the page may keep it after the
// caller's std::string is gone.
EM_JS(int, quarn_audio_play, (int id, const char* path, int loop, float volume),
      { return Module.quarnAudio.play(id, UTF8ToString(path), loop != 0, volume); });
EM_JS(void, quarn_audio_volume, (int id, float volume), { Module.quarnAudio.setVolume(id, volume); });
EM_JS(void, quarn_audio_stop, (int id), { Module.quarnAudio.stop(id); });
EM_JS(void, quarn_audio_pause, (int id), { Module.quarnAudio.pause(id); });
EM_JS(void, quarn_audio_resume, (int id), { Module.quarnAudio.resume(id); });
EM_JS(int, quarn_audio_active, (int id), { return Module.quarnAudio.isActive(id); });

namespace platform {

bool WebAudioBackend::preload(const std::string& fullPath) {
    return quarn_audio_preload(fullPath.c_str()) != 0;
}
void WebAudioBackend::uncache(const std::string& fullPath) {
    quarn_audio_uncache(fullPath.c_str());
}
void WebAudioBackend::uncacheAll() {
    quarn_audio_uncache_all();
}
bool WebAudioBackend::play(int id, const std::string& fullPath, bool loop, float volume) {
    return quarn_audio_play(id, fullPath.c_str(), loop ? 1 : 0, volume) != 0;
}
void WebAudioBackend::setVolume(int id, float volume) {
    quarn_audio_volume(id, volume);
}
void WebAudioBackend::stop(int id) {
    quarn_audio_stop(id);
}
void WebAudioBackend::pause(int id) {
    quarn_audio_pause(id);
}
void WebAudioBackend::resume(int id) {
    quarn_audio_resume(id);
}
// Asks the page on every call, since nothing here records which ids are sounding.
bool WebAudioBackend::isActive(int id) {
    return quarn_audio_active(id) != 0;
}

} // namespace platform

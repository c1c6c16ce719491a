/*
 * Plays sounds through kvAudio, subject to the player's saved Sound and Music settings. Play turns
 * a type into a name and returns a channel, or NO_CHANNEL when nothing was started. The music
 * methods share _musicChannel, which holds the channel of the last music start. RefreshMusic
 * brings playback in line with the current setting, so it has to be called after that setting
 * changes.
 */
#include "game/sounds/Sounds.h"

#include "game/progress/SaveData.h"

#include "kvlib/core/kvAudio.h"

#include "engine/core/Log.h"

Sounds* Sounds::_instance = nullptr;

Sounds::Sounds() : _names{"btn_advance", "btn_back", "ui_error", "win", "game_over", "open_popup", "music"} {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    if (_names.size() != SOUND_COUNT) engine::log("invalid number of sounds");
}

Sounds::~Sounds() {
    // Another instance may have registered itself since, and its pointer must survive this
    // destructor.
    if (_instance == this) _instance = nullptr;
}

std::string Sounds::GetSoundNameById(int32_t id) const {
    if (id < 0 || id >= static_cast<int32_t>(_names.size())) {
        engine::log("invalid sound id %d", id);
        return {};
    }
    return _names[static_cast<size_t>(id)];
}

int Sounds::Play(SoundType type) {
    if (type == SOUND_NONE) return NO_CHANNEL;
    // Without a loaded record the defaults (both on) hold.
    const bool sound = SaveData::Main ? SaveData::Main->Sound : true;
    const bool music = SaveData::Main ? SaveData::Main->Music : true;
    // Music obeys only its own switch: with Sound off and Music on, SOUND_MUSIC still plays.
    if (type == SOUND_MUSIC ? !music : !sound) return NO_CHANNEL;
    kvAudio* audio = kvAudio::Get();
    const std::string name = _GetName(type);
    if (!audio || name.empty()) return NO_CHANNEL;
    return audio->Play(name, type == SOUND_MUSIC);
}

void Sounds::Stop(int audioId) {
    if (kvAudio* audio = kvAudio::Get()) audio->Stop(audioId);
}

void Sounds::PlayMusic() {
    kvAudio* audio = kvAudio::Get();
    // Music already playing is left alone, so repeated calls do not restart it.
    if (audio && _musicChannel != NO_CHANNEL && audio->IsPlaying(_musicChannel)) return;
    Stop(_musicChannel);
    // With music switched off this stores NO_CHANNEL, and a later call tries again.
    _musicChannel = Play(SOUND_MUSIC);
}

void Sounds::StopMusic() {
    Stop(_musicChannel);
    _musicChannel = NO_CHANNEL;
}

void Sounds::RefreshMusic() {
    const bool music = SaveData::Main ? SaveData::Main->Music : true;
    if (music) {
        PlayMusic();
    } else {
        StopMusic();
    }
}

void Sounds::SetMusicVolume(float volume) {
    // The volume is not remembered: set without a music channel it is dropped, and PlayMusic does
    // not reapply it.
    if (_musicChannel == NO_CHANNEL) return;
    if (kvAudio* audio = kvAudio::Get()) audio->SetVolume(_musicChannel, volume);
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's sounds, in table order; -1 is no sound.
enum SoundType : int32_t {
    SOUND_NONE = -1,
    SOUND_BTN_ADVANCE = 0,
    SOUND_BTN_BACK = 1,
    SOUND_UI_ERROR = 2,
    SOUND_WIN = 3,
    SOUND_GAME_OVER = 4,
    SOUND_OPEN_POPUP = 5,
    SOUND_MUSIC = 6,
};

// The game's sound table over the framework's audio service: applies the player's "Sound" and
// "Music" settings before anything plays and keeps the one music channel.
class Sounds {
  public:
    static constexpr int32_t SOUND_COUNT = 7;
    static constexpr int NO_CHANNEL = -1;

    static Sounds* Get() { return _instance; }

    Sounds();
    ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    // The audio id, or -1 when the type is none or its setting is off.
    int Play(SoundType type);
    void Stop(int audioId);
    // Starts the music when it should play and does not; stops it when the setting is off.
    void RefreshMusic();
    void PlayMusic();
    void StopMusic();
    // Only while music plays.
    void SetMusicVolume(float volume);

    // Ids outside 0..6 give an empty name (logged).
    std::string GetSoundNameById(int32_t id) const;
    int GetMusicChannel() const { return _musicChannel; }
    const std::vector<std::string>& GetNames() const { return _names; }

  private:
    std::string _GetName(SoundType type) const { return GetSoundNameById(type); }

    static Sounds* _instance;
    std::vector<std::string> _names;
    int _musicChannel = NO_CHANNEL;
};

#pragma once

#include "game/progress/AdsSaveData.h"
#include "game/progress/ConfigData.h"
#include "game/progress/GamePlayData.h"

#include "game/daily/DailyRecord.h"

#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <map>
#include <string>

class kvSaveRWWrapper;

// The game's one persistent record: settings, counters, level progress, the ad pacing counters
// and the cached remote configuration. The members are named after their JSON keys, which are the
// save format. The application owns the main instance; other instances are temporaries used to
// look at a cloud copy and are never saved.
class SaveData : public kvSerializable {
  public:
    // Values of Animations.
    enum AnimationsSetting : int32_t { ANIMATIONS_ALL = 0, ANIMATIONS_UI_ONLY = 1, ANIMATIONS_NONE = 2 };

    static SaveData* Main;
    // Publishes the main record ("already a main savedata" when one was set; the new one wins).
    static void SetMain(SaveData* save);

    SaveData();
    ~SaveData() override;
    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    // The rotating files' base name: the game's short name ("dbg" without an application), with
    // "debug_" in front in test mode.
    static std::string SaveFileName();

    // Refused (false, nothing written) until the first LoadGame. Without a store, writes the
    // rotating files and hands the same block to the cloud save.
    bool SaveGame(kvSaveRWWrapper* store = nullptr);
    // A failed load leaves every default; either way the record counts as loaded afterwards, and
    // legacy progress is migrated.
    bool LoadGame(kvSaveRWWrapper& store);
    bool IsLoaded() const { return _loaded; }

    // Does not save: the caller does.
    void ToggleSound();
    // 0, 1, 2, 0...; a value outside that cycle is left as it is. Does not save.
    void ToggleAnimations();
    // One more level won, or lost; the counts stop at their largest value. Do not save.
    void CountWin();
    void CountLoss();

    void _Reset();

    bool Sound = true;
    bool Music = true;
    // Analytics events go to the game server (the vendors' back ends have their own consent).
    bool Analytics = true;
    float PlayTime = 0; // seconds in the foreground over all runs; the cloud keeps the larger
    float GamePlayTime = 0;
    AdsSaveData ads_save;
    int32_t Language = 0;
    ConfigData config;
    int32_t NbRuns = 0;
    GamePlayData game_play_data;
    bool GooglePlayInstant = false;
    int32_t Animations = ANIMATIONS_ALL;
    DailyRecord daily; // the daily levels: last day solved, its time, the streaks
    // Levels won and games lost (no mutation left), counted from the version that added them.
    // Marks on the player's strand for the letters already where the target has them.
    bool CompareStrands = true;
    // The letters in a palette kept apart under colour-vision deficiencies, the rungs patterned.
    bool ColourBlind = false;
    int32_t Wins = 0;
    int32_t Losses = 0;
    // The achievements earned, by id: 1 for a standard one, the steps reached for an incremental
    // one. Kept here so that they show offline and are not announced twice.
    std::map<std::string, int32_t> achievements;
    // The day (day number, UTC) each achievement was earned on, by id; none for those earned
    // before the days were kept.
    std::map<std::string, int32_t> achievement_days;

  private:
    bool _loaded = false;
};

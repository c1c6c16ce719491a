/*
 * Binds the persistent record's members to their JSON keys, gives them their defaults, and moves
 * the record between memory, the rotating files and the cloud hook. Construction resets the
 * members and then registers them; a load fills them and marks the record loaded, which SaveGame
 * requires before it writes. The toggles and counters change memory only, so a later save has to
 * keep them.
 */
#include "game/progress/SaveData.h"

#include "game/progress/SaveLanguage.h"
#include "game/progress/SaveServices.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvTest.h"
#include "kvlib/data/kvFileFormat.h"
#include "kvlib/data/kvMath.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWMultiWrapper.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"

#include "engine/core/Log.h"

#include <vector>

SaveData* SaveData::Main = nullptr;

void SaveData::SetMain(SaveData* save) {
    if (Main) engine::log("already a main savedata");
    Main = save;
}

SaveData::SaveData() {
    _Reset();
    _AddField("Sound", Sound);
    _AddField("Music", Music);
    _AddField("PlayTime", PlayTime);
    _AddField("GamePlayTime", GamePlayTime);
    _AddField("ads_save", ads_save);
    _AddField("Language", Language);
    _AddField("config", config);
    _AddField("NbRuns", NbRuns);
    _AddField("game_play_data", game_play_data);
    _AddField("GooglePlayInstant", GooglePlayInstant);
    _AddField("Animations", Animations);
    _AddField("daily", daily);
    _AddField("Wins", Wins);
    _AddField("Losses", Losses);
    _AddField("Analytics", Analytics);
    _AddField("achievements", achievements);
    _AddField("achievement_days", achievement_days);
    _AddField("CompareStrands", CompareStrands);
    _AddField("ColourBlind", ColourBlind);
}

SaveData::~SaveData() {
    // Another record's destruction, such as that of a temporary cloud copy, leaves the main one
    // published.
    if (Main == this) Main = nullptr;
}

void SaveData::_Reset() {
    Sound = true;
    Music = true;
    Analytics = true;
    PlayTime = 0;
    GamePlayTime = 0;
    ads_save.Reset();
    Language = SaveLanguage::Current();
    config.Clear();
    NbRuns = 0;
    game_play_data.Reset();
    GooglePlayInstant = false;
    Animations = ANIMATIONS_ALL;
    daily.Reset();
    Wins = 0;
    Losses = 0;
    achievements.clear();
    achievement_days.clear();
    CompareStrands = true;
    ColourBlind = false;
    _loaded = false;
}

std::string SaveData::SaveFileName() {
    std::string name = kvGame::Get() ? kvGame::Get()->GetGameShortName() : std::string();
    if (name.empty()) name = "dbg";
    return kvTest::TestMode ? "debug_" + name : name;
}

bool SaveData::SaveGame(kvSaveRWWrapper* store) {
    // Without this check, a save before the first load would put defaults over the player's files.
    if (!_loaded) return false;
    std::vector<uint8_t> block;
    kvSaveRWWrapperFilename files(SaveFileName().c_str(), KVFILE_SCRAMBLED);
    kvSaveRWWrapperVector memory(block);
    kvSaveRWMultiWrapper both;
    both.Add(&files);
    both.Add(&memory);
    // With a caller's store, neither the files nor the memory block is written, so block stays
    // empty for the cloud hook below.
    bool saved = kvSave::Save(store ? *store : both, *this);
    if (!saved && !store && SaveServices::SaveFailed) SaveServices::SaveFailed();
    if (SaveServices::SaveToCloud) SaveServices::SaveToCloud(block, PlayTime);
    return saved;
}

bool SaveData::LoadGame(kvSaveRWWrapper& store) {
    bool loaded = kvSave::Load(store, *this);
    // Whatever a failed read left in the fields is replaced by the defaults.
    if (!loaded) _Reset();
    _loaded = true;
    game_play_data.ConvertSave();
    return loaded;
}

void SaveData::ToggleSound() {
    Sound = !Sound;
    // Sound has already flipped here, so switching it off sends true.
    if (SaveServices::MuteAds) SaveServices::MuteAds(!Sound);
}

void SaveData::ToggleAnimations() {
    // From 1 this branch gives 2, and the next call takes the other branch back to 0; a loaded 7
    // matches neither.
    if (Animations >= ANIMATIONS_ALL && Animations < ANIMATIONS_NONE) {
        ++Animations;
    } else if (Animations == ANIMATIONS_NONE) {
        Animations = ANIMATIONS_ALL;
    }
}

void SaveData::CountWin() {
    Wins = kvMath::Increment(Wins);
}

void SaveData::CountLoss() {
    Losses = kvMath::Increment(Losses);
}

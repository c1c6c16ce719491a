/*
 * Fills the main record at start-up, then passes its values on to the language, the daily boards,
 * the remote configuration and analytics. The local load comes first because the later steps read
 * or change what it filled in. Cloud copies arrive through a callback and replace the local record
 * only when one has more play time.
 */
#include "game/progress/SaveGameContent.h"

#include "game/daily/DailyClock.h"
#include "game/online/DailyBoards.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveLanguage.h"
#include "game/progress/SaveServices.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/data/kvFileFormat.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"

#include "engine/core/Log.h"

SaveGameContent::SaveGameContent() : kvContent("SaveGame", true, 0) {}

void SaveGameContent::Load() {
    _SetElapsed(0);
    SaveData* save = SaveData::Main;
    if (!save) {
        engine::log("no main savedata to load");
        _SetState(LOADED);
        return;
    }

    kvSaveRWWrapperFilename files(SaveData::SaveFileName().c_str(), KVFILE_SCRAMBLED);
    files.RemoveLeftovers();
    save->LoadGame(files);
    // Stored back in the record, so that the next save keeps a language named at start.
    save->Language = SaveLanguage::Chosen(save->Language);
    SaveLanguage::Apply(save->Language);
    // A daily win saved by a run killed before its result was queued: the result goes out now
    // (noted in the record, which the next save keeps).
    DailyBoards::SubmitUnsent(save->daily, DailyClock::Today());

    if (SaveServices::LoadFromCloud) {
        // The callback captures nothing: UseMostPlayedSave looks up the main record when the
        // answer arrives, and gives up if there is none by then.
        SaveServices::LoadFromCloud([](const std::vector<SaveServices::Block>& blocks, bool success) {
            if (success) UseMostPlayedSave(blocks);
        });
    }
    if (SaveServices::StartConfig) SaveServices::StartConfig(save->config);

    // Counted after the load, which would otherwise overwrite the new value.
    ++save->NbRuns;
    if (kvGame::_googleplay_instant) save->GooglePlayInstant = true;
    if (SaveServices::SetUserProperty)
        SaveServices::SetUserProperty(INSTANT_PROPERTY, save->GooglePlayInstant);

    _SetState(LOADED);
}

bool SaveGameContent::UseMostPlayedSave(const std::vector<std::vector<uint8_t>>& blocks) {
    SaveData* save = SaveData::Main;
    if (!save) return false;
    // With 100 seconds locally and blocks of 100, 250 and 250, index 1 is chosen: a tie never
    // replaces the current best.
    float best = save->PlayTime;
    const std::vector<uint8_t>* chosen = nullptr;
    size_t chosenIndex = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::vector<uint8_t> bytes = blocks[i];
        kvSaveRWWrapperVector store(bytes);
        SaveData copy;
        // A block that fails to load leaves the copy at 0 seconds, so it cannot beat a local time
        // of 0 or more.
        copy.LoadGame(store);
        if (copy.PlayTime > best) {
            best = copy.PlayTime;
            chosen = &blocks[i];
            chosenIndex = i;
        }
    }
    if (!chosen) {
        engine::log("Keep current save");
        return false;
    }
    engine::log("Load Cloud save %d", static_cast<int>(chosenIndex));
    std::vector<uint8_t> bytes = *chosen;
    kvSaveRWWrapperVector store(bytes);
    save->LoadGame(store);
    return true;
}

/*
 * Answers progress questions by turning a pack index into a pack name and finding the record saved
 * under that name. _PackSaveAt is the gate for the calls that take a pack index: it rejects
 * indices outside the table and creates a missing record, so even a plain query can append to
 * PackSaves. Level indices are then checked against the table here and against the record's own
 * size in PackSave.
 */
#include "game/progress/GamePlayData.h"

#include "game/puzzle/PackDef.h"

GamePlayData::GamePlayData() {
    _AddField("Completed", Completed);
    _AddField("PackSaves", static_cast<kvSerializable&>(PackSaves));
}

void GamePlayData::Reset() {
    Completed.clear();
    PackSaves.clear();
}

PackSave& GamePlayData::GetPackSave(const std::string& name) {
    for (PackSave& save : PackSaves) {
        if (save.Name == name) return save;
    }
    // The new record takes its level count from the table at this moment, so a pack unknown now
    // gets a record that can hold no completed level.
    const PackDef* pack = PackDefs::FindPack(name);
    PackSaves.emplace_back(name, pack ? pack->levels.size() : 0);
    return PackSaves.back();
}

// Going through the name rather than the index keeps progress with its pack when the table's order
// changes. The pointer goes stale when another record is appended, so use it at once and don't
// store it.
PackSave* GamePlayData::_PackSaveAt(uint32_t pack) {
    if (pack >= PackDefs::Packs.size()) return nullptr;
    return &GetPackSave(PackDefs::Packs[pack].name);
}

bool GamePlayData::IsLevelCompleted(uint32_t pack, uint32_t level) {
    PackSave* save = _PackSaveAt(pack);
    return save && level < PackDefs::Packs[pack].levels.size() && save->IsCompleted(level);
}

void GamePlayData::SetLevelCompleted(uint32_t pack, uint32_t level) {
    PackSave* save = _PackSaveAt(pack);
    if (save && level < PackDefs::Packs[pack].levels.size()) save->SetCompleted(level);
}

void GamePlayData::SetBestTime(uint32_t pack, uint32_t level, float seconds) {
    PackSave* save = _PackSaveAt(pack);
    if (save && level < PackDefs::Packs[pack].levels.size()) save->SetBestTime(level, seconds);
}

float GamePlayData::GetBestTime(uint32_t pack, uint32_t level) {
    PackSave* save = _PackSaveAt(pack);
    return save && level < PackDefs::Packs[pack].levels.size() ? save->GetBestTime(level) : 0;
}

void GamePlayData::SetStars(uint32_t pack, uint32_t level, int32_t stars) {
    PackSave* save = _PackSaveAt(pack);
    if (save && level < PackDefs::Packs[pack].levels.size()) save->SetStars(level, stars);
}

int32_t GamePlayData::GetStars(uint32_t pack, uint32_t level) {
    PackSave* save = _PackSaveAt(pack);
    return save && level < PackDefs::Packs[pack].levels.size() ? save->GetStars(level) : 0;
}

int32_t GamePlayData::GetPackStars(uint32_t pack) {
    PackSave* save = _PackSaveAt(pack);
    return save ? save->GetTotalStars() : 0;
}

uint32_t GamePlayData::GetNbCompletedLevels(uint32_t pack) {
    if (pack == ALL_PACKS) {
        uint32_t total = 0;
        // Recurses one level deep, with real indices, and creates the records still missing on the
        // way.
        for (uint32_t i = 0; i < PackDefs::Packs.size(); ++i)
            total += GetNbCompletedLevels(i);
        return total;
    }
    PackSave* save = _PackSaveAt(pack);
    return save ? save->GetNbCompleted() : 0;
}

bool GamePlayData::AreTutoLevelsCompleted() {
    for (uint32_t level = 0; level < TUTO_LEVELS; ++level) {
        if (!IsLevelCompleted(0, level)) return false;
    }
    return true;
}

uint32_t GamePlayData::FindFirstNotCompletedPack() {
    if (PackDefs::Packs.empty()) return ALL_PACKS;
    for (uint32_t i = 0; i < PackDefs::Packs.size(); ++i) {
        // A pack without levels counts as completed, as 0 equals 0.
        if (GetNbCompletedLevels(i) != PackDefs::Packs[i].levels.size()) return i;
    }
    return static_cast<uint32_t>(PackDefs::Packs.size() - 1);
}

bool GamePlayData::IsPackLocked(const PackDef& pack) {
    // With levels_to_unlock at 10, 9 completed levels keep the pack locked and the 10th opens it.
    // Levels of every pack count, not just those of the pack before.
    return GetNbCompletedLevels(ALL_PACKS) < pack.levels_to_unlock;
}

void GamePlayData::ConvertSave() {
    if (Completed.empty() || PackDefs::Packs.empty()) return;
    const std::vector<LevelDef>& levels = PackDefs::Packs[0].levels;
    for (const std::string& id : Completed) {
        for (uint32_t level = 0; level < levels.size(); ++level) {
            if (levels[level].id == id) {
                SetLevelCompleted(0, level);
                break;
            }
        }
    }
    // Ids that match no level of pack 0 are dropped here too. An emptied list makes later calls
    // return at once.
    Completed.clear();
}

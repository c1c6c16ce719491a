#pragma once

#include "game/progress/PackSave.h"

#include "kvlib/save/kvContainerSerializable.h"
#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

struct PackDef;

// Level progress: one PackSave per pack that has been looked at, in the order they were first
// needed. Packs and levels are addressed by their indices in PackDefs::Packs; a query on a pack or
// level the table does not hold (no levels file, a stale index) answers false or 0 and changes
// nothing, so the menus can ask for level 0 of pack 0 before anything is loaded.
class GamePlayData : public kvSerializable {
  public:
    // Pack index that stands for every pack in GetNbCompletedLevels, and the answer of
    // FindFirstNotCompletedPack when there are no packs.
    static constexpr uint32_t ALL_PACKS = 0xFFFFFFFF;
    // Pack 0 opens with this many tutorial levels.
    static constexpr uint32_t TUTO_LEVELS = 4;

    using PackSaveList = kvContainerSerializable<std::vector<PackSave>>;

    GamePlayData();
    GamePlayData(const GamePlayData&) = default;
    GamePlayData& operator=(const GamePlayData&) = default;

    // Empties both the legacy list and the pack records.
    void Reset();

    // The first record with exactly this name; a new one, sized to the pack of that name (0 levels
    // when there is none), is appended when missing. The reference lasts until the next record is
    // appended.
    PackSave& GetPackSave(const std::string& name);

    bool IsLevelCompleted(uint32_t pack, uint32_t level);
    void SetLevelCompleted(uint32_t pack, uint32_t level);
    // Keeps the smaller of the saved best time and this one; 0 for a level without a time.
    void SetBestTime(uint32_t pack, uint32_t level, float seconds);
    float GetBestTime(uint32_t pack, uint32_t level);
    // Stars of a level's best win (0 before one), and their sum over a pack.
    void SetStars(uint32_t pack, uint32_t level, int32_t stars);
    int32_t GetStars(uint32_t pack, uint32_t level);
    int32_t GetPackStars(uint32_t pack);
    // Completed levels of one pack, or of every pack for ALL_PACKS.
    uint32_t GetNbCompletedLevels(uint32_t pack);
    bool AreTutoLevelsCompleted();
    // The first pack, in table order, not completed; the last pack when all are; ALL_PACKS when
    // there are none.
    uint32_t FindFirstNotCompletedPack();
    // A pack stays locked while fewer levels than its levels_to_unlock are completed in total.
    bool IsPackLocked(const PackDef& pack);

    // Marks the levels of pack 0 named in the legacy list completed and empties the list. Waits,
    // keeping the list, until the levels are loaded.
    void ConvertSave();

    std::vector<std::string> Completed; // legacy: ids of completed levels
    PackSaveList PackSaves;

  private:
    // The record of a pack of the table, or null for an index past it.
    PackSave* _PackSaveAt(uint32_t pack);
};

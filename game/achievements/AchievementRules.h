#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct kvAchievement;
class kvAchievements;
class GamePlayData;
class DailyRecord;

// What a won level tells the achievements.
struct WonLevelFacts {
    float seconds = 0;          // the level's chronometer at the win
    int32_t spareMutations = 0; // allowed mutations left unused
};

// The progress the achievements are measured on.
struct ProgressFacts {
    uint32_t lessonsCompleted = 0;                   // of the four tutorial levels
    std::map<std::string, uint32_t> completedByPack; // by pack name
    uint32_t completedLevels = 0;                    // over every pack
    int32_t dailyStreak = 0;                         // the best run of daily levels solved

    // From the save, over the packs of PackDefs::Packs.
    static ProgressFacts From(GamePlayData& progress, const DailyRecord& daily);
};

// One thing to tell the achievements service: unlock a standard achievement, or set the steps of
// an incremental one.
struct AchievementUpdate {
    std::string id;
    bool unlock = false;
    int32_t steps = -1; // for incremental achievements

    bool operator==(const AchievementUpdate&) const = default;
};

// Decides, from the progress and (after a win) the won level, which achievements to unlock and
// which steps to set. Each achievement of the file names its rule in the parameter "rule":
//   "lessons"      steps: tutorial levels completed
//   "pack"         steps: completed levels of the pack named by the parameter "pack"
//   "all_levels"   steps: completed levels of the game
//   "daily_streak" steps: the best streak of daily levels
//   "no_spare"     unlocked by a win with no mutation left
//   "quick"        unlocked by a win in under "seconds" seconds (10 when not given)
// A standard achievement with a counting rule unlocks once the count reaches its parameter
// "count" (1 when not given). Nothing is asked that the services already hold: no unlock of an
// unlocked achievement, no steps at or below the current ones; steps stop at the achievement's.
class AchievementRules {
  public:
    static constexpr float QUICK_SECONDS = 10;

    // won is null when nothing was just won (at start, to restore what the save has earned).
    static std::vector<AchievementUpdate> Decide(const std::vector<kvAchievement>& achievements,
                                                 const ProgressFacts& progress, const WonLevelFacts* won);
    // Hands the updates to the service (Unlock and SetSteps of the achievement with that id).
    static void Apply(const std::vector<AchievementUpdate>& updates, std::vector<kvAchievement>& achievements,
                      kvAchievements& service);
};

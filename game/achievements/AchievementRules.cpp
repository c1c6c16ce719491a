/*
 * Turns saved progress and a just-won level into the achievement changes the online service should
 * be told about. ProgressFacts::From gathers the counts, Decide compares them with each
 * achievement's parameters and with what it already holds, and Apply carries the result out.
 * Decide changes nothing itself, so its list can be compared or tested without a service. Nothing
 * is remembered between calls.
 */
#include "game/achievements/AchievementRules.h"

#include "game/daily/DailyRecord.h"
#include "game/progress/GamePlayData.h"
#include "game/puzzle/PackDef.h"

#include "kvlib/online/kvAchievement.h"
#include "kvlib/online/kvAchievements.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

std::string Param(const kvAchievement& achievement, const std::string& key) {
    auto found = achievement.params.find(key);
    return found == achievement.params.end() ? std::string() : found->second;
}

// A missing or partly numeric text gives the fallback: strtol stops at the first character it
// can't read, so "12x" leaves end on the x and the whole value is refused.
int32_t IntParam(const kvAchievement& achievement, const std::string& key, int32_t fallback) {
    const std::string text = Param(achievement, key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' ? static_cast<int32_t>(value) : fallback;
}

// The count a counting rule measures, or nullopt for a rule that counts nothing.
std::optional<int64_t> Count(const kvAchievement& achievement, const ProgressFacts& progress) {
    const std::string rule = Param(achievement, "rule");
    if (rule == "lessons") return progress.lessonsCompleted;
    if (rule == "all_levels") return progress.completedLevels;
    if (rule == "daily_streak") return progress.dailyStreak;
    if (rule == "pack") {
        // A pack absent from the progress counts as 0 rather than nullopt, so its achievement is
        // still judged by counting and not handed to EarnedByWin.
        auto found = progress.completedByPack.find(Param(achievement, "pack"));
        return found == progress.completedByPack.end() ? 0 : found->second;
    }
    return std::nullopt;
}

// Whether a win earns an achievement of a winning rule.
bool EarnedByWin(const kvAchievement& achievement, const WonLevelFacts* won) {
    if (!won) return false;
    const std::string rule = Param(achievement, "rule");
    if (rule == "no_spare") return won->spareMutations == 0;
    if (rule == "quick") {
        const std::string limit = Param(achievement, "seconds");
        const float seconds =
            limit.empty() ? AchievementRules::QUICK_SECONDS : std::strtof(limit.c_str(), nullptr);
        // Strictly under the limit: with a limit of 10, a win at 9.5 seconds earns it and one at
        // exactly 10 does not.
        return won->seconds < seconds;
    }
    return false;
}

} // namespace

ProgressFacts ProgressFacts::From(GamePlayData& progress, const DailyRecord& daily) {
    ProgressFacts facts;
    for (uint32_t level = 0; level < GamePlayData::TUTO_LEVELS; ++level)
        facts.lessonsCompleted += progress.IsLevelCompleted(0, level) ? 1 : 0;
    for (uint32_t pack = 0; pack < PackDefs::Packs.size(); ++pack)
        facts.completedByPack[PackDefs::Packs[pack].name] = progress.GetNbCompletedLevels(pack);
    facts.completedLevels = progress.GetNbCompletedLevels(GamePlayData::ALL_PACKS);
    facts.dailyStreak = daily.BestStreak;
    return facts;
}

std::vector<AchievementUpdate> AchievementRules::Decide(const std::vector<kvAchievement>& achievements,
                                                        const ProgressFacts& progress,
                                                        const WonLevelFacts* won) {
    std::vector<AchievementUpdate> updates;
    for (const kvAchievement& achievement : achievements) {
        const std::optional<int64_t> count = Count(achievement, progress);
        if (achievement.IsIncremental()) {
            // Without a count there are no steps to set, so an incremental achievement with a
            // winning rule or an unknown one is passed over.
            if (!count) continue;
            // Capped in 64 bits before narrowing: a count of 37 against 25 steps gives 25, and if
            // currentSteps is already 25 nothing is sent.
            const int32_t steps = static_cast<int32_t>(std::min<int64_t>(*count, achievement.steps));
            if (steps > 0 && steps > achievement.currentSteps)
                updates.push_back({achievement.id, false, steps});
            continue;
        }
        if (achievement.unlocked) continue;
        const bool earned =
            count ? *count >= IntParam(achievement, "count", 1) : EarnedByWin(achievement, won);
        if (earned) updates.push_back({achievement.id, true, -1});
    }
    return updates;
}

// Updates name achievements by id, since Decide only reads the list. The id is looked up again
// here, and one the list lacks is ignored.
void AchievementRules::Apply(const std::vector<AchievementUpdate>& updates,
                             std::vector<kvAchievement>& achievements, kvAchievements& service) {
    for (const AchievementUpdate& update : updates) {
        for (kvAchievement& achievement : achievements) {
            if (achievement.id != update.id) continue;
            if (update.unlock) {
                service.Unlock(achievement);
            } else {
                service.SetSteps(achievement, update.steps);
            }
        }
    }
}

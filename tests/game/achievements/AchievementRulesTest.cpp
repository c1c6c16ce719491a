/*
 * Checks the rules that turn a player's progress and a just won level into achievement updates.
 * One test counts the facts out of a save; the others give facts built by hand to Decide and
 * compare the updates it returns, which follow the order of the achievement list. Apply then
 * carries the updates into the list and the service, and that state in the list is what keeps
 * Decide from asking twice. The last test runs the shipped achievement and level files through the
 * same rules.
 */
#include "../progress/ProgressTestSupport.h"

#include "game/achievements/AchievementRules.h"
#include "game/daily/DailyRecord.h"
#include "game/progress/GamePlayData.h"
#include "game/puzzle/LevelsJson.h"

#include "kvlib/online/kvAchievement.h"
#include "kvlib/online/kvAchievements.h"
#include "kvlib/online/kvAchievementsData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// A positive steps is the count to reach; -1 marks an achievement that is unlocked in one go.
kvAchievement Achievement(const std::string& id, int32_t steps, std::map<std::string, std::string> params) {
    kvAchievement a;
    a.id = id;
    a.gp_id = "gp_" + id;
    a.steps = steps;
    a.params = std::move(params);
    return a;
}

// A list like the game's, over the fixture's packs "a", "b" and "c".
std::vector<kvAchievement> SmallList() {
    // The order matters: tests below reach entries by index (0 lessons, 1 pack_b, 4 no_spare, 5
    // quick) and expect updates in this order, so a new entry belongs at the end.
    return {
        Achievement("lessons", 4, {{"rule", "lessons"}}),
        Achievement("pack_b", 3, {{"rule", "pack"}, {"pack", "b"}}),
        Achievement("all", 11, {{"rule", "all_levels"}}),
        Achievement("streak_3", 3, {{"rule", "daily_streak"}}),
        Achievement("no_spare", -1, {{"rule", "no_spare"}}),
        Achievement("quick", -1, {{"rule", "quick"}, {"seconds", "10"}}),
        Achievement("first_c", -1, {{"rule", "pack"}, {"pack", "c"}}),
    };
}

// The defaults describe a player who has done nothing. The total is not summed from the packs, so
// a case may give numbers that do not add up.
ProgressFacts Facts(uint32_t lessons = 0, std::map<std::string, uint32_t> packs = {}, uint32_t all = 0,
                    int32_t streak = 0) {
    ProgressFacts facts;
    facts.lessonsCompleted = lessons;
    facts.completedByPack = std::move(packs);
    facts.completedLevels = all;
    facts.dailyStreak = streak;
    return facts;
}

using progress_test::ProgressFixture;

class AchievementRulesTest : public ProgressFixture {};

TEST_F(AchievementRulesTest, ProgressFactsCountTheSave) {
    GamePlayData progress;
    for (uint32_t level : {0u, 1u, 3u, 4u})
        progress.SetLevelCompleted(0, level);
    // Pack index 1 is "b" in the fixture, which brings the total to 4 + 1 = 5.
    progress.SetLevelCompleted(1, 2);
    DailyRecord daily;
    // Days 10 and 11 make a streak of two, and day 20 starts a new one after a gap, so the current
    // streak is 1 and the best is 2.
    daily.RecordWin(10, 5);
    daily.RecordWin(11, 5);
    daily.RecordWin(20, 5);
    const ProgressFacts facts = ProgressFacts::From(progress, daily);
    EXPECT_EQ(facts.lessonsCompleted, 3u);
    EXPECT_EQ(facts.completedByPack.at("a"), 4u);
    EXPECT_EQ(facts.completedByPack.at("b"), 1u);
    // A pack without a completed level is still in the map with 0; at would throw if it were left
    // out.
    EXPECT_EQ(facts.completedByPack.at("c"), 0u);
    EXPECT_EQ(facts.completedLevels, 5u);
    EXPECT_EQ(facts.dailyStreak, 2) << "the best streak, not the current one";
}

TEST_F(AchievementRulesTest, EachRuleAtTheMomentItIsEarned) {
    struct Case {
        const char* name;
        ProgressFacts progress;
        // Empty when no level has just been won; the no_spare and quick rules then have nothing to
        // judge.
        std::optional<WonLevelFacts> won;
        // Each update is an id, an unlock flag and a step count: a counting achievement gets false
        // and its new total, a standard one true and -1.
        std::vector<AchievementUpdate> expected;
    };
    // A count of 0 gives no update, so two lessons alone leave pack_b and streak_3 out. Counts
    // above the goal are cut: 9 levels of "b" become 3 and a total of 30 becomes 11. WonLevelFacts
    // holds the seconds taken, then what was left to spare; 9.5 earns quick and 10 does not, as
    // the limit itself is excluded.
    const Case cases[] = {
        {"nothing yet", Facts(), std::nullopt, {}},
        {"two lessons", Facts(2, {}, 2, 0), std::nullopt, {{"lessons", false, 2}, {"all", false, 2}}},
        {"the lessons and a pack",
         Facts(4, {{"a", 4}, {"b", 3}}, 7, 0),
         std::nullopt,
         {{"lessons", false, 4}, {"pack_b", false, 3}, {"all", false, 7}}},
        {"more than the steps stop at them",
         Facts(4, {{"b", 9}}, 30, 5),
         std::nullopt,
         {{"lessons", false, 4}, {"pack_b", false, 3}, {"all", false, 11}, {"streak_3", false, 3}}},
        {"a standard achievement with a count unlocks at it",
         Facts(0, {{"c", 1}}, 1, 0),
         std::nullopt,
         {{"all", false, 1}, {"first_c", true, -1}}},
        {"a win with nothing to spare, slowly", Facts(), WonLevelFacts{25, 0}, {{"no_spare", true, -1}}},
        {"a quick win with a spare", Facts(), WonLevelFacts{9.5f, 1}, {{"quick", true, -1}}},
        {"ten seconds is not under ten", Facts(), WonLevelFacts{10, 2}, {}},
        {"both at once", Facts(), WonLevelFacts{3, 0}, {{"no_spare", true, -1}, {"quick", true, -1}}},
        {"at start only the counting rules",
         Facts(4, {{"b", 3}}, 7, 3),
         std::nullopt,
         {{"lessons", false, 4}, {"pack_b", false, 3}, {"all", false, 7}, {"streak_3", false, 3}}},
    };
    for (const Case& c : cases) {
        // The list is built anew for each case, so no steps carry over from the one before. Decide
        // takes a null pointer when no level was won.
        const std::vector<AchievementUpdate> updates =
            AchievementRules::Decide(SmallList(), c.progress, c.won ? &*c.won : nullptr);
        EXPECT_EQ(updates, c.expected) << c.name;
    }
}

TEST_F(AchievementRulesTest, WhatTheServicesHoldIsNotAskedAgain) {
    std::vector<kvAchievement> list = SmallList();
    // Progress already held silences a rule: lessons has 4 of the 4 earned. Pack b goes from 1 to
    // 2 and is sent as the new total 2, not as the difference.
    list[0].currentSteps = 4; // lessons already at 4
    list[1].currentSteps = 1; // pack b at 1
    list[4].unlocked = true;  // no_spare
    const ProgressFacts progress = Facts(4, {{"b", 2}}, 6);
    // Four seconds with nothing to spare earns both no_spare and quick, but no_spare is already
    // unlocked and must not appear.
    const WonLevelFacts won{4, 0};
    EXPECT_EQ(AchievementRules::Decide(list, progress, &won),
              (std::vector<AchievementUpdate>{{"pack_b", false, 2}, {"all", false, 6}, {"quick", true, -1}}));
}

TEST_F(AchievementRulesTest, AppliedUpdatesReachTheServiceOnce) {
    kvAchievements service;
    std::vector<kvAchievement> list = SmallList();
    const ProgressFacts progress = Facts(4, {{"b", 3}}, 7);
    const WonLevelFacts won{2, 0};
    // Apply writes into the list as well as the service; without that the second Decide below
    // would return the same updates again.
    AchievementRules::Apply(AchievementRules::Decide(list, progress, &won), list, service);
    EXPECT_EQ(list[0].currentSteps, 4);
    EXPECT_EQ(list[1].currentSteps, 3);
    EXPECT_TRUE(list[4].unlocked);
    EXPECT_TRUE(list[5].unlocked);
    // The same facts again ask for nothing more.
    EXPECT_TRUE(AchievementRules::Decide(list, progress, &won).empty());
}

// Paths are taken from QUARN_SOURCE_DIR, or from the working directory when it is not set. A file
// that cannot be opened gives an empty string, so the callers assert on the parse.
std::string SourceFile(const std::string& path) {
    const char* source = std::getenv("QUARN_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped file: every entry has a rule the game knows, reachable by playing everything.
TEST_F(AchievementRulesTest, EveryShippedAchievementCanBeEarned) {
    kvAchievementsData data;
    ASSERT_TRUE(data.Parse(SourceFile("assets/achievements.json"))) << "assets/achievements.json";
    std::vector<kvAchievement>& list = data.GetAchievements();
    // An empty list would pass the loop over its entries without checking anything.
    EXPECT_GE(list.size(), 12u);
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(SourceFile("assets/levels/levels.json"), packs));
    // Everything done: every level of every pack, a week of daily levels.
    ProgressFacts all = Facts(4, {}, 0, 7);
    for (const PackDef& pack : packs) {
        // The counts come from the level file itself, so the facts follow when levels are added or
        // removed.
        all.completedByPack[pack.name] = static_cast<uint32_t>(pack.levels.size());
        all.completedLevels += static_cast<uint32_t>(pack.levels.size());
    }
    const WonLevelFacts won{1, 0};
    const std::vector<AchievementUpdate> updates = AchievementRules::Decide(list, all, &won);
    std::set<std::string> ids, earned, packsRewarded;
    for (const AchievementUpdate& update : updates)
        earned.insert(update.id);
    for (const kvAchievement& a : list) {
        SCOPED_TRACE(a.id);
        EXPECT_TRUE(ids.insert(a.id).second) << "id used twice";
        EXPECT_TRUE(earned.count(a.id)) << "no play earns it";
        for (const char* key : {"name", "desc", "icon"})
            EXPECT_FALSE(a.params.count(key) == 0 || a.params.at(key).empty()) << key;
        // An incremental achievement is full exactly when everything it counts is done.
        for (const AchievementUpdate& update : updates)
            if (update.id == a.id && a.IsIncremental()) {
                // Decide cuts counts at the goal, so a difference here means the whole game falls
                // short of it: 20 levels against 25 steps would give 20.
                EXPECT_EQ(update.steps, a.steps);
            }
        if (a.params.count("pack")) packsRewarded.insert(a.params.at("pack"));
    }
    for (const PackDef& pack : packs)
        EXPECT_TRUE(packsRewarded.count(pack.name)) << "pack " << pack.name << " has no achievement";
}

} // namespace

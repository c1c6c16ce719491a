#include "game/online/Achievements.h"

#include "tests/game/progress/ProgressTestSupport.h"

#include "game/achievements/AchievementRules.h"
#include "game/progress/SaveData.h"
#include "kvlib/online/kvAchievementsData.h"

#include "kvlib/online/kvAchievement.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(AchievementSizeParam, ReadsTheFirstNumberAndLogsABadShape) {
    struct Case {
        std::optional<std::string> size;
        int expected;
        bool logged;
    } cases[] = {
        {"3x4", 3, false},           {"12x1", 12, false},     {"7", 7, true},
        {"1x2x3", 1, true},          {std::nullopt, 0, true}, {"x5", 0, false},
        {"99999999999x1", 0, false}, {"-2x1", -2, false},
    };
    for (const Case& c : cases) {
        kvAchievement achievement;
        if (c.size) achievement.params["size"] = *c.size;
        engine::LogCapture log;
        EXPECT_EQ(_GetSizeFromParam(achievement), c.expected) << c.size.value_or("(missing)");
        EXPECT_EQ(log.contains("invalid param size in ach"), c.logged) << c.size.value_or("(missing)");
        EXPECT_EQ(achievement.params.count("size"), 1u) << "a missing parameter is added empty";
    }
}

namespace {

using progress_test::ProgressFixture;
using progress_test::TempSaveDir;

// Three achievements over the test pack table: the lessons (counted), pack "b" (counted) and a
// win with no mutation to spare.
const char* const ACHIEVEMENTS = R"([
  {"id": "lessons", "gp_id": "g_lessons", "steps": 4, "params": {"rule": "lessons"}},
  {"id": "pack_b", "gp_id": "g_pack_b", "steps": 3, "params": {"rule": "pack", "pack": "b"}},
  {"id": "no_spare", "gp_id": "g_no_spare", "params": {"rule": "no_spare"}}
])";

class GameAchievementsTest : public ProgressFixture {
  protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        SaveData::SetMain(&save);
        for (uint32_t level = 0; level < GamePlayData::TUTO_LEVELS; ++level)
            save.game_play_data.SetLevelCompleted(0, level);
    }
    void TearDown() override {
        SaveData::SetMain(nullptr);
        ProgressFixture::TearDown();
    }
    // One run of the game: the service, the file read, Start.
    struct Run {
        Achievements game;
        kvAchievementsData data;
        explicit Run() {
            game.Install();
            EXPECT_TRUE(data.Parse(ACHIEVEMENTS));
            game.Start(data);
        }
        kvAchievement& Entry(const std::string& id) {
            for (kvAchievement& entry : data.GetAchievements())
                if (entry.id == id) return entry;
            ADD_FAILURE() << "no " << id;
            return data.GetAchievements().front();
        }
    };
    static WonLevelFacts Won(int32_t spare) {
        WonLevelFacts won;
        won.seconds = 30;
        won.spareMutations = spare;
        return won;
    }

    TempSaveDir dir;
    SaveData save;
};

TEST_F(GameAchievementsTest, EarnedOnesAreSavedAnnouncedOnceAndRestoredAfterARestart) {
    {
        Run run;
        // The start-up catch-up records what the progress has earned without announcing it.
        EXPECT_EQ(save.achievements["lessons"], 4);
        EXPECT_TRUE(run.game.GetAnnounced().empty());
        EXPECT_EQ(run.Entry("lessons").currentSteps, 4);

        // A win with mutations to spare in pack "b": a step, nothing earned.
        save.game_play_data.SetLevelCompleted(1, 0);
        run.game.LevelWon(Won(2));
        EXPECT_EQ(save.achievements["pack_b"], 1);
        EXPECT_TRUE(run.game.GetAnnounced().empty());
        EXPECT_FALSE(Achievements::IsEarned(run.Entry("pack_b"), save.achievements));

        // None to spare: earned and announced, then never again in the run.
        run.game.LevelWon(Won(0));
        run.game.LevelWon(Won(0));
        EXPECT_EQ(run.game.GetAnnounced(), (std::vector<std::string>{"no_spare"}));
        EXPECT_EQ(save.achievements["no_spare"], 1);

        // The last level of pack "b" completes it: announced as it is earned.
        save.game_play_data.SetLevelCompleted(1, 1);
        save.game_play_data.SetLevelCompleted(1, 2);
        run.game.LevelWon(Won(1));
        EXPECT_EQ(run.game.GetAnnounced(), (std::vector<std::string>{"no_spare", "pack_b"}));
    }
    // The next run: the save's achievements are the entries' again, and none is announced.
    Run next;
    EXPECT_TRUE(next.Entry("no_spare").unlocked);
    EXPECT_EQ(next.Entry("pack_b").currentSteps, 3);
    next.game.LevelWon(Won(0));
    EXPECT_TRUE(next.game.GetAnnounced().empty());
    for (const char* id : {"lessons", "pack_b", "no_spare"})
        EXPECT_TRUE(Achievements::IsEarned(next.Entry(id), save.achievements)) << id;
}

} // namespace

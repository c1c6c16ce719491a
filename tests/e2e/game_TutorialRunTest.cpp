// The game from a fresh save directory: the main menu, play, the first tutorial level solved by
// tapping the real buttons, the win popup; then a second run on the same save.
#include "game_GameRun.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

class GameTutorialRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    TempDir dir;
    std::string _data;
};

TEST_F(GameTutorialRun, FirstLessonReachesTheWinPopupAndIsSaved) {
    GameRun game(_data, dir.file("first"));
    game.wait(2);
    Scene menu = game.look();
    ASSERT_TRUE(game.tapButton(menu, "play"));
    game.wait(1);
    Scene lesson = game.look();
    ASSERT_TRUE(game.tapButton(lesson, "mut_ins"));
    game.frames(2);
    // The cursor buttons stand in place while hidden; down twice reaches the gap the lesson teaches.
    ASSERT_TRUE(game.tapHiddenButton(lesson, "down"));
    game.frames(5);
    ASSERT_TRUE(game.tapHiddenButton(lesson, "down"));
    game.wait(0.5);
    ASSERT_TRUE(game.tapHiddenButton(lesson, "valid"));
    game.wait(0.5);
    Scene letters = game.look();
    ASSERT_TRUE(game.tapButton(letters, "actg_C"));
    game.wait(3); // the win popup opens a little over 2 s after the win
    const Scene won = game.look();

    // The strand now reads like the target: G A C T A from the top.
    const SceneNode player = won.first("player_dna");
    const SceneNode target = won.first("target_dna");
    ASSERT_TRUE(player && target);
    EXPECT_EQ(player.shownTexts(), target.shownTexts());
    EXPECT_EQ(player.shownTexts(), "GACTA");

    ASSERT_TRUE(won.shows("eol_add_node")) << "no win popup";
    const SceneNode title = won.first("title", "eol_add_node");
    ASSERT_TRUE(title);
    EXPECT_FALSE(title.text().empty());
    EXPECT_TRUE(won.button("next"));
    EXPECT_TRUE(won.button("backtomenu"));
    EXPECT_FALSE(won.button("retry")) << "retry belongs to the game-over popup";

    const Json::Value save = game.saveRecord();
    EXPECT_EQ(save["NbRuns"].asInt(), 1);
    const Json::Value& firstPack = save["game_play_data"]["PackSaves"][0]["Completed"];
    ASSERT_TRUE(firstPack.isArray() && firstPack.size() > 1);
    EXPECT_TRUE(firstPack[0].asBool());
    EXPECT_FALSE(firstPack[1].asBool());

    const std::string analytics = readFile(game.saveDir() + "/analytics_gameanalytics.jsonl");
    EXPECT_NE(analytics.find(
                  R"("status":"start","progression01":"level","progression02":"000","progression03":"000")"),
              std::string::npos)
        << analytics;
    EXPECT_NE(
        analytics.find(
            R"("status":"complete","progression01":"level","progression02":"000","progression03":"000")"),
        std::string::npos)
        << analytics;

    // Second run on the same save: play now opens the level selection, and the run is counted.
    GameRun again(_data, dir.file("again"), game.saveDir());
    again.wait(2);
    Scene menuAgain = again.look();
    ASSERT_TRUE(again.tapButton(menuAgain, "play"));
    again.wait(1.5);
    const Scene second = again.look();
    EXPECT_TRUE(second.shows("level_select"));
    EXPECT_FALSE(second.first("player_dna")) << "no level was started";
    EXPECT_EQ(again.saveRecord()["NbRuns"].asInt(), 2);
}

} // namespace
} // namespace e2e

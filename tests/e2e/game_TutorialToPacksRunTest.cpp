// The whole path of a new player, played with the real buttons from a fresh save directory: the four
// tutorial levels one after the other through their win popups, then the level selection, a level of
// the first pack won and another lost; then the same script again on the saved directory.
#include "game_GameRun.h"
#include "game_Lessons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace e2e {
namespace {

const char* const MUTATIONS[] = {"mut_ins", "mut_del", "mut_sub", "mut_inv"};

std::vector<std::string> shownMutations(const Scene& scene) {
    std::vector<std::string> shown;
    for (const char* name : MUTATIONS)
        if (scene.button(name)) shown.push_back(name);
    return shown;
}

// The letters of the offered letter buttons, left to right.
std::string offeredLetters(const Scene& scene) {
    std::vector<SceneNode> buttons = scene.all(
        [](const SceneNode& n) { return n.isButton() && n.onCanvas() && n.name().rfind("actg_", 0) == 0; });
    std::sort(buttons.begin(), buttons.end(),
              [](const SceneNode& a, const SceneNode& b) { return a.centre().x < b.centre().x; });
    std::string letters;
    for (const SceneNode& b : buttons)
        letters += b.name().substr(5);
    return letters;
}

std::string strand(const Scene& scene, const char* name) {
    const SceneNode node = scene.first(name);
    return node ? node.shownTexts() : "(no " + std::string(name) + ")";
}

// "start 000:004" for each progression event of the GameAnalytics log, and "design ID" for the design
// events but the ad units' own.
std::vector<std::string> gameAnalyticsEvents(const GameRun& run) {
    std::vector<std::string> events;
    for (const Json::Value& line : run.analytics("gameanalytics")) {
        const std::string call = line["call"].asString();
        if (call == "add_progression_event")
            events.push_back(line["status"].asString() + " " + line["progression02"].asString() + ":" +
                             line["progression03"].asString());
        else if (call == "add_design_event" && line["id"].asString().rfind("ads:", 0) != 0)
            events.push_back("design " + line["id"].asString());
    }
    return events;
}

std::vector<std::string> firebaseEvents(const GameRun& run) {
    std::vector<std::string> events;
    for (const Json::Value& line : run.analytics("firebase")) {
        // The ad units report their own states on their own time.
        if (line["call"].asString() != "log_event" || line["name"].asString() == "ads") continue;
        std::string event = line["name"].asString();
        const Json::Value& params = line["params"];
        if (params.isMember("level_name")) event += " " + params["level_name"].asString();
        if (params.isMember("success")) event += " success=" + std::to_string(params["success"].asInt());
        if (params.isMember("action")) event += " " + params["action"].asString();
        events.push_back(event);
    }
    return events;
}

// The count of a pack's row in a levels-completed display below the node `under`.
std::string completedCount(const Scene& scene, const std::string& under, int pack) {
    const std::string row = under + "/" + std::to_string(pack) + "/label";
    const std::vector<SceneNode> labels = scene.all([&](const SceneNode& n) {
        return n.path.size() >= row.size() &&
               n.path.compare(n.path.size() - row.size(), row.size(), row) == 0;
    });
    return labels.empty() ? "(no row " + row + ")" : labels.front().text();
}

std::vector<bool> completedOfFirstPack(const Json::Value& save) {
    std::vector<bool> completed;
    for (const Json::Value& pack : save["game_play_data"]["PackSaves"])
        if (pack["Name"].asString() == "1")
            for (const Json::Value& level : pack["Completed"])
                completed.push_back(level.asBool());
    return completed;
}

class GameTutorialToPacksRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    // A touch anywhere opens the win popup at once; the middle of the canvas holds no control then.
    static void touchForPopup(GameRun& game) {
        game.tap({64, 96});
        game.wait(0.6);
    }

    // The level selection on screen, the first pack's levels in their completed look or not.
    static void expectLevelSelection(const Scene& scene, const std::vector<bool>& completed) {
        EXPECT_TRUE(scene.first("level_select").shown);
        EXPECT_FALSE(scene.first("player_dna")) << "a level is still on screen";
        for (size_t level = 0; level < completed.size(); ++level) {
            const SceneNode button = scene.levelButton(0, static_cast<int>(level));
            ASSERT_TRUE(button) << "level " << level;
            EXPECT_TRUE(button.onCanvas()) << "level " << level;
            EXPECT_EQ(button.pressedLook(), completed[level]) << "level " << level;
        }
    }

    TempDir dir;
    std::string _data;
};

TEST_F(GameTutorialToPacksRun, TutorialsThenAWinAndALossInTheFirstPackAreSavedAndReported) {
    // Screens that come back the same (the lessons' one mutation button, the win popup, a level's
    // four mutation buttons) are looked at once; later presses there are checked after the full run.
    GameRun game(_data, dir.file("first"));
    game.wait(2); // loading (the same frames on every machine), then the main menu slides in
    game.keepScene("menu");
    const Scene menu = game.look();
    ASSERT_TRUE(game.tapButton(menu, "play"));
    game.wait(1);
    // On a fresh save play starts the first lesson; on the second run it opens the level selection.
    game.keepScene("after_play");

    const Scene lesson = game.look();
    Scene winPopup, fourLetters;
    for (size_t i = 0; i < std::size(LESSONS); ++i) {
        SCOPED_TRACE(LESSONS[i].mutation);
        const Lesson& l = LESSONS[i];
        const std::string name = "lesson" + std::to_string(i);
        game.keepScene(name);
        ASSERT_TRUE(game.pressAsBefore(lesson, LESSONS[0].mutation, l.mutation));
        game.frames(2);
        game.keepScene(name + "_cursor_start");
        // The cursor buttons stand in place while hidden; valid shows only at the taught place.
        for (int tap = 0; tap < l.cursorTaps; ++tap) {
            ASSERT_TRUE(game.tapHiddenButton(lesson, l.cursor));
            game.frames(2);
        }
        game.keepScene(name + "_cursor_taught");
        ASSERT_TRUE(game.tapHiddenButton(lesson, "valid"));
        game.wait(0.5);
        if (l.letter) {
            const Scene letters = game.look();
            EXPECT_EQ(offeredLetters(letters), l.offered);
            if (i == 0) {
                // A letter other than the taught one is refused with a tooltip; the step stays.
                ASSERT_TRUE(game.tapButton(letters, "actg_A"));
                game.frames(2);
                game.keepScene("lesson0_wrong_letter");
                fourLetters = letters;
            }
            ASSERT_TRUE(game.tapButton(letters, l.letter));
            game.wait(0.3);
        }
        touchForPopup(game);
        game.keepScene(name + "_won");
        if (i == 0) winPopup = game.look();
        ASSERT_TRUE(game.pressAsBefore(winPopup, "next"));
        game.wait(0.5);
    }
    ASSERT_TRUE(winPopup.shows("eol_add_node")) << "no win popup after the first lesson";

    // After the last lesson "next" goes on to the fifth level: every mutation, no lesson text.
    const Scene fifth = game.look();
    EXPECT_EQ(shownMutations(fifth), (std::vector<std::string>{MUTATIONS, MUTATIONS + 4}));
    EXPECT_FALSE(fifth.first("tuto").onCanvas());
    EXPECT_TRUE(fifth.first("instruction").onCanvas());
    ASSERT_TRUE(game.tapButton(fifth, "menu"));
    game.wait(0.6);
    const Scene pause = game.look();
    EXPECT_TRUE(pause.button("resume"));
    EXPECT_TRUE(pause.button("retry"));
    ASSERT_TRUE(game.tapButton(pause, "backtomenu"));
    game.wait(0.5);

    const Scene selection = game.look();
    expectLevelSelection(selection, {true, true, true, true, false, false});
    // Level 5, ACGT into ACGTA: up wraps the cursor to the end of the strand, then an A.
    ASSERT_TRUE(game.tapLevel(selection, 0, 4));
    game.wait(0.5);
    game.keepScene("fifth_from_selection");
    // The level allows no deletion: its button only says so.
    ASSERT_TRUE(game.pressAsBefore(fifth, "mut_del"));
    game.frames(2);
    game.keepScene("fifth_no_deletion");
    ASSERT_TRUE(game.pressAsBefore(fifth, "mut_ins"));
    game.frames(2);
    ASSERT_TRUE(game.tapHiddenButton(fifth, "up"));
    game.frames(2);
    game.keepScene("fifth_cursor");
    ASSERT_TRUE(game.tapHiddenButton(fifth, "valid"));
    game.wait(0.5);
    ASSERT_TRUE(game.pressAsBefore(fourLetters, "actg_A"));
    game.wait(0.3);
    touchForPopup(game);
    game.keepScene("fifth_won");
    ASSERT_TRUE(game.pressAsBefore(winPopup, "backtomenu"));
    game.wait(0.5);

    // Level 6, TGCA into GCA with two deletions: both spent on the second letter, so it is lost.
    game.keepScene("selection_again");
    ASSERT_TRUE(game.pressLevelAsBefore(selection, 0, 5));
    game.wait(0.5);
    game.keepScene("sixth");
    for (int move = 0; move < 2; ++move) {
        ASSERT_TRUE(game.pressAsBefore(fifth, "mut_del"));
        game.frames(2);
        ASSERT_TRUE(game.tapHiddenButton(fifth, "down"));
        game.frames(2);
        ASSERT_TRUE(game.tapHiddenButton(fifth, "valid"));
        game.wait(0.5);
    }
    game.wait(0.2);
    const Scene lost = game.look();
    EXPECT_EQ(strand(lost, "player_dna"), "TA");
    ASSERT_TRUE(lost.shows("eol_add_node")) << "no game-over popup";
    EXPECT_NE(lost.first("title", "eol_add_node").text(), winPopup.first("title", "eol_add_node").text());
    EXPECT_TRUE(lost.button("retry"));
    EXPECT_TRUE(lost.button("backtomenu"));
    EXPECT_FALSE(lost.button("next"));
    ASSERT_TRUE(game.tapButton(lost, "backtomenu"));
    game.wait(0.5);
    game.keepScene("end");

    // The whole script once more from the fresh save, now writing its snapshots.
    ProcessResult r = game.run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(game.checkPressesAsBefore());

    const Json::Value save = game.saveRecord();
    const size_t packLevels = completedOfFirstPack(save).size();
    // The first run's main menu shows neither the levels-completed display nor another game.
    const Scene firstMenu = game.snapshot("menu");
    EXPECT_FALSE(firstMenu.first("comp_levels").onCanvas());
    EXPECT_FALSE(firstMenu.first("other_game"));
    for (size_t i = 0; i < std::size(LESSONS); ++i) {
        SCOPED_TRACE(LESSONS[i].mutation);
        const std::string name = "lesson" + std::to_string(i);
        const Scene level = game.snapshot(name);
        EXPECT_EQ(shownMutations(level), std::vector<std::string>{LESSONS[i].mutation})
            << "a lesson offers only the mutation it teaches";
        EXPECT_TRUE(level.first("tuto").onCanvas()) << "no lesson text";
        EXPECT_FALSE(level.first("instruction").onCanvas()) << "the lesson text replaces the instruction";
        // The badge names the level and its pack; the line under the strands says which is which.
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(level.first("number", "level_badge").text(), number);
        // The pack's name comes with a word that says it is the pack.
        const std::string pack = level.first("pack", "level_badge").text();
        EXPECT_GT(pack.size(), 1u) << pack;
        EXPECT_EQ(pack.back(), '1') << pack;
        EXPECT_TRUE(level.first("level_badge").onCanvas());
        EXPECT_TRUE(level.first("bottom_help").onCanvas());
        EXPECT_FALSE(level.first(LESSONS[i].mutation, "mutation header")) << "no mutation is chosen yet";
        // The lesson narrows the cursor step: valid hidden at the start, shown at the taught place.
        const Scene start = game.snapshot(name + "_cursor_start");
        const Scene taught = game.snapshot(name + "_cursor_taught");
        EXPECT_FALSE(start.button("valid"));
        EXPECT_TRUE(start.button(LESSONS[i].cursor));
        // The chosen mutation heads the cursor step, pressed.
        const SceneNode header = taught.first(LESSONS[i].mutation, "mutation header");
        EXPECT_TRUE(header.onCanvas());
        EXPECT_TRUE(header.pressedLook());
        EXPECT_TRUE(taught.button("valid"));
        EXPECT_NE(start.first("tuto").text(), taught.first("tuto").text())
            << "the lesson text follows the cursor";
        const Scene won = game.snapshot(name + "_won");
        EXPECT_EQ(strand(won, "player_dna"), LESSONS[i].solved);
        EXPECT_EQ(strand(won, "target_dna"), LESSONS[i].solved);
        EXPECT_TRUE(won.shows("eol_add_node")) << "no win popup";
        EXPECT_FALSE(won.first("title", "eol_add_node").text().empty());
        EXPECT_TRUE(won.button("backtomenu"));
        EXPECT_FALSE(won.button("retry")) << "retry belongs to the game-over popup";
        EXPECT_EQ(completedCount(won, "eol_add_node/comp_levels", 0),
                  std::to_string(i + 1) + "/" + std::to_string(packLevels))
            << "the popup counts the level just won";
    }
    const Scene wrong = game.snapshot("lesson0_wrong_letter");
    EXPECT_TRUE(wrong.first("tooltip").onCanvas());
    EXPECT_EQ(offeredLetters(wrong), "TCAG") << "a wrong letter keeps the letter step";
    EXPECT_EQ(strand(wrong, "player_dna"), "GATA");

    const Scene fifthAgain = game.snapshot("fifth_from_selection");
    EXPECT_EQ(strand(fifthAgain, "player_dna"), "ACGT");
    const Scene noDeletion = game.snapshot("fifth_no_deletion");
    EXPECT_TRUE(noDeletion.first("tooltip").onCanvas());
    // The tooltip says in words that the level has none, without a bare count.
    const std::string why = noDeletion.first("text", "tooltip").text();
    EXPECT_FALSE(why.empty()) << "the tooltip says nothing";
    EXPECT_EQ(why.find_first_of("0123456789"), std::string::npos) << why;
    EXPECT_FALSE(noDeletion.first("count", "tooltip"));
    EXPECT_EQ(shownMutations(noDeletion), (std::vector<std::string>{MUTATIONS, MUTATIONS + 4}));
    EXPECT_EQ(strand(noDeletion, "player_dna"), "ACGT");
    EXPECT_TRUE(game.snapshot("fifth_cursor").button("valid")) << "no lesson: valid shows at every place";
    const Scene fifthWon = game.snapshot("fifth_won");
    EXPECT_EQ(strand(fifthWon, "player_dna"), "ACGTA");
    EXPECT_TRUE(fifthWon.shows("eol_add_node"));
    expectLevelSelection(game.snapshot("selection_again"), {true, true, true, true, true, false});
    EXPECT_EQ(strand(game.snapshot("sixth"), "player_dna"), "TGCA");
    const Scene end = game.snapshot("end");
    expectLevelSelection(end, {true, true, true, true, true, false});
    EXPECT_FALSE(end.first("level_badge").onCanvas()) << "the badge leaves with the level";
    EXPECT_FALSE(end.first("bottom_help").onCanvas());

    EXPECT_EQ(save["NbRuns"].asInt(), 1);
    const std::vector<bool> completed = completedOfFirstPack(save);
    ASSERT_GE(completed.size(), 6u);
    EXPECT_EQ(std::vector<bool>(completed.begin(), completed.begin() + 6),
              (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(std::count(completed.begin(), completed.end(), true), 5);

    // Leaving the fifth level for the menu is no failure; the lost level is one.
    const std::vector<std::string> gameAnalytics{"start 000:000",          "complete 000:000",
                                                 "start 000:001",          "complete 000:001",
                                                 "start 000:002",          "complete 000:002",
                                                 "start 000:003",          "design tutorial_complete",
                                                 "complete 000:003",       "start 000:004",
                                                 "design ui:back_to_menu", "start 000:004",
                                                 "complete 000:004",       "design ui:back_to_menu",
                                                 "start 000:005",          "fail 000:005",
                                                 "design ui:back_to_menu"};
    EXPECT_EQ(gameAnalyticsEvents(game), gameAnalytics);
    const std::vector<std::string> firebase{"level_start 000:000",
                                            "level_end 000:000 success=1",
                                            "level_start 000:001",
                                            "level_end 000:001 success=1",
                                            "level_start 000:002",
                                            "level_end 000:002 success=1",
                                            "level_start 000:003",
                                            "tutorial_complete",
                                            "level_end 000:003 success=1",
                                            "level_start 000:004",
                                            "ui back_to_menu",
                                            "level_start 000:004",
                                            "level_end 000:004 success=1",
                                            "ui back_to_menu",
                                            "level_start 000:005",
                                            "level_end 000:005 success=0",
                                            "ui back_to_menu"};
    EXPECT_EQ(firebaseEvents(game), firebase);

    // The same script on the saved directory: play opens the level selection with the progress kept,
    // and whatever the lesson taps then hit, the tutorial is not reported a second time.
    GameRun second(_data, dir.file("second"), game.saveDir());
    second.setScript(game.scriptKeeping({"menu", "after_play"}));
    r = second.run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Scene selectionKept = second.snapshot("after_play");
    expectLevelSelection(selectionKept, {true, true, true, true, true, false});
    EXPECT_EQ(completedCount(selectionKept, "pp0", 0), "5/" + std::to_string(packLevels));
    const Scene menuKept = second.snapshot("menu");
    EXPECT_TRUE(menuKept.first("comp_levels").onCanvas())
        << "the main menu shows the progress once a level is done";
    EXPECT_EQ(completedCount(menuKept, "comp_levels", 0), "5/" + std::to_string(packLevels));
    EXPECT_TRUE(menuKept.button("btn_ad")) << "a second run promotes another game";
    const Json::Value saved = second.saveRecord();
    EXPECT_EQ(saved["NbRuns"].asInt(), 2);
    const std::vector<bool> kept = completedOfFirstPack(saved);
    ASSERT_GE(kept.size(), 5u);
    EXPECT_EQ(std::count(kept.begin(), kept.begin() + 5, true), 5);
    const std::vector<std::string> events = gameAnalyticsEvents(second);
    EXPECT_EQ(std::count(events.begin(), events.end(), "design tutorial_complete"), 1);
    const std::vector<std::string> logged = firebaseEvents(second);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "tutorial_complete"), 1);
}

} // namespace
} // namespace e2e

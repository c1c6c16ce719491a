// Undo, hints, stars and the solution after a loss, played headless through the keys and the
// popups' buttons, in English and French: an undo gives back the count and the strand, each hint
// is a move of a shortest way (the level analysis' figure), stars follow par, and the replayed
// solution ends on the target.
#include "game_DailyPlay.h"
#include "game_GameRun.h"
#include "game_OnlineSupport.h"

#include "game/daily/CalendarDate.h"
#include "game/daily/DailyLevel.h"
#include "game/play/SolutionReplay.h"
#include "game/puzzle/ACTG.h"
#include "game/puzzle/EditDistances.h"
#include "game/puzzle/LevelAnalysis.h"
#include "game/puzzle/Move.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

constexpr Point PLAY{84, 130};

std::string strand(const Scene& scene, const char* name) {
    const SceneNode node = scene.first(name);
    return node ? node.shownTexts() : "(no " + std::string(name) + ")";
}

// "Left: 2/2" of a mutation button: its count.
std::string count(const Scene& scene, const std::string& mutation) {
    const SceneNode node = scene.first("count", "mut_" + mutation);
    return node ? node.text() : "(no count of " + mutation + ")";
}

// The button's blinking frame is on (its opacity comes and goes; its visibility stays).
bool blinking(const Scene& scene, const std::string& button) {
    for (const SceneNode& node : scene.named("blink"))
        if (node.path.find("/" + button + "/") != std::string::npos && node.value()["visible"].asBool())
            return true;
    return false;
}

int shownCount(const Scene& scene, const char* name) {
    int n = 0;
    for (const SceneNode& node : scene.named(name))
        n += node.shown ? 1 : 0;
    return n;
}

class GamePlayAidsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    // A save with the four lessons done.
    std::string seed(const std::string& name) {
        Json::Value record;
        record["NbRuns"] = 1;
        Json::Value save;
        save["Name"] = "1";
        for (int i = 0; i < 20; ++i)
            save["Completed"].append(i < 4);
        record["game_play_data"]["PackSaves"].append(save);
        const std::string dir = _dir.file("seed_" + name);
        std::filesystem::create_directories(dir);
        const std::string json = dir + ".json";
        std::ofstream(json) << Json::writeString(Json::StreamWriterBuilder(), record);
        EXPECT_TRUE(online::runTool("save-write " + json + " " + dir + "/qrn.sav", "/dev/null"));
        return dir;
    }

    // From the main menu into a level of the first pack.
    ::testing::AssertionResult openLevel(GameRun& game, int level) {
        game.wait(2);
        game.press(PLAY);
        game.wait(1);
        ::testing::AssertionResult tapped = game.tapLevel(game.look(), 0, level);
        game.wait(1);
        return tapped;
    }

    // The day's level of `date`, or with none (empty) a level of the first pack.
    ::testing::AssertionResult openDailyOrLevel(GameRun& game, const char* date, int level) {
        if (!*date) return openLevel(game, level);
        game.setExtraArgs({"--date", date});
        game.wait(2);
        ::testing::AssertionResult tapped = game.tapButton(game.look(), "daily");
        game.wait(1.5);
        return tapped;
    }

    // One move by the keys: the mutation's key, the cursor moved down to `position` (down then
    // up at 0, so that the focus reaches the confirm button), Enter, then the letter's key.
    static void move(GameRun& game, const char* key, int position, const char* letter = nullptr) {
        game.key(key);
        if (position == 0) {
            game.key("down");
            game.key("up");
        }
        for (int i = 0; i < position; ++i)
            game.key("down");
        game.key("enter");
        if (letter) game.key(letter);
        game.frames(2);
    }

    TempDir _dir;
    std::string _data;
};

TEST_F(GamePlayAidsRun, UndoGivesBackTheCountAndTheStrandDownToTheStartAndFromTheLoss) {
    for (const char* language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        GameRun game(_data, _dir.file(std::string("undo_") + language),
                     seed(std::string("undo_") + language));
        game.setLanguage(language);
        ASSERT_TRUE(openLevel(game, 4)); // ACGT into ACGTA with two insertions
        const Scene start = game.look();
        EXPECT_EQ(strand(start, "player_dna"), "ACGT");
        EXPECT_EQ(count(start, "ins"), "2/2");
        EXPECT_TRUE(start.button("undo")) << "the undo button shows while a mutation is chosen";
        EXPECT_TRUE(start.button("hint"));

        move(game, "i", 4, "t"); // a T at the end: wrong
        const Scene wrong = game.look();
        EXPECT_EQ(strand(wrong, "player_dna"), "ACGTT");
        EXPECT_EQ(count(wrong, "ins"), "1/2");
        const std::string chronoBefore = wrong.first("text", "chrono").text();

        game.key("z");
        game.wait(1.5);
        const Scene undone = game.look();
        EXPECT_EQ(strand(undone, "player_dna"), "ACGT");
        EXPECT_EQ(count(undone, "ins"), "2/2");
        // The chronometer runs on: undo is no pause.
        EXPECT_NE(undone.first("text", "chrono").text(), chronoBefore);

        // Two wrong moves lose; the game-over popup takes the last one back.
        move(game, "i", 4, "t");
        move(game, "i", 0, "g");
        game.wait(1);
        const Scene lost = game.look();
        EXPECT_EQ(strand(lost, "player_dna"), "GACGTT");
        ASSERT_TRUE(game.tapButton(lost, "undo"));
        game.wait(1);
        const Scene back = game.look();
        EXPECT_FALSE(back.shows("eol_add_node")) << "the game-over popup has gone";
        EXPECT_EQ(strand(back, "player_dna"), "ACGTT");
        EXPECT_EQ(count(back, "ins"), "1/2");
        // U takes the rest back too; one more has nothing left to undo.
        game.key("u");
        game.key("u");
        game.frames(2);
        const Scene first = game.look();
        EXPECT_EQ(strand(first, "player_dna"), "ACGT");
        EXPECT_EQ(count(first, "ins"), "2/2");
        ASSERT_EQ(game.run().exitCode, 0);
    }
}

TEST_F(GamePlayAidsRun, LessonsOfferNeitherUndoNorHint) {
    GameRun game(_data, _dir.file("lesson"));
    game.wait(2);
    game.press(PLAY);
    game.wait(1.5);
    const Scene lesson = game.look();
    ASSERT_TRUE(lesson.button("mut_ins")) << "the first lesson";
    EXPECT_FALSE(lesson.shows("undo"));
    EXPECT_FALSE(lesson.shows("hint"));
}

TEST_F(GamePlayAidsRun, FollowingTheHintsIsAShortestWayAndEarnsOneStar) {
    // Level 11: TTGA into TCGC with two substitutions.
    const levels::LevelMetrics metrics =
        levels::AnalyzeLevel(StringToDNA("TTGA"), StringToDNA("TCGC"), levels::Budget::Of(0, 0, 2, 0));
    ASSERT_TRUE(metrics.solvable);
    GameRun game(_data, _dir.file("hints"), seed("hints"));
    ASSERT_TRUE(openLevel(game, 10));
    int moves = 0;
    for (; moves <= metrics.shortest + 1; ++moves) {
        game.key("h");
        game.frames(2);
        const Scene hinted = game.look();
        if (hinted.shows("eol_add_node")) break;
        ASSERT_TRUE(hinted.shows("tooltip")) << "the hint says its move";
        const char* keys[] = {"i", "d", "s", "v"};
        const char* names[] = {"mut_ins", "mut_del", "mut_sub", "mut_inv"};
        int kind = -1;
        for (int k = 0; k < 4; ++k)
            if (blinking(hinted, names[k])) kind = k;
        ASSERT_GE(kind, 0) << "one mutation button blinks";
        game.key(keys[kind]);
        game.frames(2);
        const Scene place = game.look();
        EXPECT_TRUE(place.shows("hint_mark")) << "the hint's place is marked";
        EXPECT_TRUE(blinking(place, "valid")) << "the cursor starts on the hint's place";
        game.key("enter");
        game.frames(2);
        const Scene letters = game.look();
        std::string letter;
        for (const char* l : {"T", "C", "A", "G"})
            if (blinking(letters, std::string("actg_") + l)) letter = l;
        ASSERT_FALSE(letter.empty()) << "the hint's letter blinks";
        game.key(std::string(1, static_cast<char>(std::tolower(letter[0]))));
        game.wait(2.5);
    }
    EXPECT_EQ(moves, metrics.shortest);
    const Scene won = game.look();
    EXPECT_EQ(strand(won, "player_dna"), "TCGC");
    EXPECT_EQ(shownCount(won, "star_won"), 1) << "a hinted win earns one star";
    EXPECT_EQ(shownCount(won, "star_empty"), 2);
    ASSERT_EQ(game.run().exitCode, 0);
    EXPECT_EQ(game.saveRecord()["game_play_data"]["PackSaves"][0]["Stars"][10].asInt(), 1);
}

TEST_F(GamePlayAidsRun, AHintFromADeadEndSaysSoAndPointsAtUndo) {
    const struct {
        const char *language, *text;
    } cases[] = {{"en", "Dead end: undo"}, {"fr", "Impasse : annule"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        GameRun game(_data, _dir.file(std::string("dead_") + c.language),
                     seed(std::string("dead_") + c.language));
        game.setLanguage(c.language);
        ASSERT_TRUE(openLevel(game, 4));
        move(game, "i", 0, "t"); // TACGT: one insertion left cannot take the T away
        game.key("h");
        game.frames(2);
        const Scene dead = game.look();
        EXPECT_EQ(dead.first("text", "tooltip").text(), c.text);
        EXPECT_TRUE(blinking(dead, "undo"));
        for (const char* name : {"mut_ins", "mut_del", "mut_sub", "mut_inv"})
            EXPECT_FALSE(blinking(dead, name)) << name;
    }
}

TEST_F(GamePlayAidsRun, StarsFollowParAndTheBestWinIsKept) {
    // Level 7: CCAT into CGAA with three substitutions; par 2.
    GameRun game(_data, _dir.file("stars"), seed("stars"));
    game.setLanguage("fr");
    ASSERT_TRUE(openLevel(game, 6));
    move(game, "s", 1, "g");
    move(game, "s", 3, "a");
    game.wait(3);
    const Scene best = game.look();
    EXPECT_EQ(shownCount(best, "star_won"), 3);
    EXPECT_EQ(best.first("moves_par").text(), "Coups : 2 (par 2)");
    ASSERT_TRUE(game.tapButton(best, "backtomenu"));
    game.wait(1.5);
    ASSERT_TRUE(game.tapLevel(game.look(), 0, 6));
    game.wait(1);
    move(game, "s", 1, "a"); // a detour: par + 1
    move(game, "s", 1, "g");
    move(game, "s", 3, "a");
    game.wait(3);
    const Scene detour = game.look();
    EXPECT_EQ(shownCount(detour, "star_won"), 2);
    EXPECT_EQ(shownCount(detour, "star_empty"), 1);
    ASSERT_TRUE(game.tapButton(detour, "backtomenu"));
    game.wait(1.5);
    const Scene select = game.look();
    const SceneNode button = select.levelButton(0, 6);
    ASSERT_TRUE(button);
    EXPECT_TRUE(select.first("stars", button.path.substr(button.path.rfind('/') + 1)));
    ASSERT_EQ(game.run().exitCode, 0);
    EXPECT_EQ(game.saveRecord()["game_play_data"]["PackSaves"][0]["Stars"][6].asInt(), 3)
        << "the best win's stars stay";
}

TEST_F(GamePlayAidsRun, TheSolutionReplaysAfterALossAndEndsOnTheTarget) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "watched");
        GameRun game(_data, _dir.file(skip ? "skip" : "watch"), seed(skip ? "skip" : "watch"));
        ASSERT_TRUE(openLevel(game, 4));
        move(game, "i", 4, "t");
        move(game, "i", 0, "g");
        game.wait(1);
        const Scene lost = game.look();
        ASSERT_TRUE(game.tapButton(lost, "solution"));
        game.wait(0.3);
        const Scene playing = game.look();
        EXPECT_EQ(strand(playing, "player_dna"), "ACGT") << "the replay starts from the level's start";
        EXPECT_EQ(playing.first("solution_step").text(), "Solution 0/1");
        EXPECT_TRUE(playing.button("skip"));
        if (skip) {
            game.key("back");
        } else {
            // The move counts as it is made.
            game.wait(0.7);
            const Scene made = game.look();
            EXPECT_EQ(strand(made, "player_dna"), "ACGTA");
            EXPECT_EQ(made.first("solution_step").text(), "Solution 1/1");
            game.wait(2.3);
        }
        game.wait(0.5);
        const Scene shown = game.look();
        EXPECT_EQ(strand(shown, "player_dna"), strand(shown, "target_dna"));
        EXPECT_EQ(strand(shown, "player_dna"), "ACGTA");
        EXPECT_TRUE(shown.button("retry")) << "the popup comes back";
        EXPECT_FALSE(shown.shows("solution_step"));
    }
}

// The letters of the player's strand that carry the "kept" mark, as x and . from the top.
std::string keptMarks(const Scene& scene) {
    std::string marks;
    const SceneNode strand = scene.first("player_dna");
    if (!strand) return "(no strand)";
    // The rows in order: each letter, then its mark when it has one.
    const Json::Value& rows = strand.value()["children"][0]["children"];
    std::vector<std::pair<double, bool>> letters, kept;
    for (const Json::Value& node : rows) {
        if (!node["visible"].asBool()) continue;
        if (node.isMember("text") && node["text"].asString().size() == 1)
            letters.push_back({node["box"][1].asDouble(), false});
        if (node["name"].asString() == "kept") kept.push_back({node["box"][1].asDouble(), true});
    }
    std::sort(letters.begin(), letters.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (const auto& letter : letters) {
        bool marked = false;
        for (const auto& mark : kept)
            marked = marked || std::abs(mark.first - letter.first) < 4;
        marks += marked ? 'x' : '.';
    }
    return marks;
}

TEST_F(GamePlayAidsRun, TheLettersAlreadyInPlaceAreMarkedUnlessTheSettingIsOff) {
    for (const char* language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        GameRun game(_data, _dir.file(std::string("kept_") + language),
                     seed(std::string("kept_") + language));
        game.setLanguage(language);
        ASSERT_TRUE(openLevel(game, 6)); // CCAT into CGAA
        EXPECT_EQ(keptMarks(game.look()), "x.x.");
        move(game, "s", 1, "g");
        const Scene better = game.look();
        EXPECT_EQ(strand(better, "player_dna"), "CGAT");
        EXPECT_EQ(keptMarks(better), "xxx.");
        // Off from the pause popup: no marks; saved.
        game.key("back");
        game.wait(1);
        ASSERT_TRUE(game.tapButton(game.look(), "compare"));
        game.frames(2);
        const Scene popup = game.look();
        EXPECT_EQ(popup.first("label", "compare").text(),
                  std::string(language) == "fr" ? "Comparer : Non" : "Compare: Off");
        game.key("back");
        game.wait(1);
        EXPECT_EQ(keptMarks(game.look()), "....");
        ASSERT_EQ(game.run().exitCode, 0);
        EXPECT_FALSE(game.saveRecord()["CompareStrands"].asBool());
    }
}

TEST_F(GamePlayAidsRun, AnAchievementTellsItsNameItsGoalAndTheDayItWasEarned) {
    const struct {
        const char *language, *name, *earned, *lockedName, *goal, *locked;
    } cases[] = {
        {"en", "Lab training", "Earned on Dec 28 2026", "Pack 8 complete", "Complete every level of pack 8.",
         "Not earned yet"},
        // A pack is a "série" there, as on the level's badge.
        {"fr", "Formation au labo",
         "Obtenu le 28 d\xC3\xA9"
         "c. 2026",
         "S\xC3\xA9rie 8 termin\xC3\xA9"
         "e",
         "R\xC3\xA9ussis tous les niveaux de la s\xC3\xA9rie 8.", "Pas encore obtenu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        GameRun game(_data, _dir.file(std::string("ach_") + c.language),
                     seed(std::string("ach_") + c.language));
        game.setLanguage(c.language);
        game.setExtraArgs({"--date", "2026-12-28"});
        game.wait(2);
        ASSERT_TRUE(game.tapButton(game.look(), "stats"));
        game.wait(1);
        ASSERT_TRUE(game.tapButton(game.look(), "achievements"));
        game.wait(1);
        ASSERT_TRUE(game.tapButton(game.look(), "earned_lessons"));
        game.wait(1);
        const Scene earned = game.look();
        EXPECT_EQ(earned.first("ach_name").text(), c.name);
        EXPECT_EQ(earned.first("ach_when").text(), c.earned);
        game.key("back");
        game.wait(1);
        ASSERT_TRUE(game.tapButton(game.look(), "locked_pack_8"));
        game.wait(1);
        const Scene locked = game.look();
        EXPECT_EQ(locked.first("ach_name").text(), c.lockedName);
        EXPECT_EQ(locked.first("ach_goal").shownTexts(), c.goal);
        EXPECT_EQ(locked.first("ach_when").text(), c.locked);
        ASSERT_EQ(game.run().exitCode, 0);
        EXPECT_EQ(game.saveRecord()["achievement_days"][0]["key"].asString(), "lessons");
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The daily's win popup shares a line without the strands; a win helped by a hint carries its
// mark and stays off the day's board.
TEST_F(GamePlayAidsRun, TheDailyWinSharesItsLineAndAHelpedWinStaysOffTheBoard) {
    const CalendarDate day{2026, 12, 28}; // a Monday
    const DailyLevel level = DailyLevel::Make(day);
    const struct {
        const char *language, *format;
        bool hinted;
    } cases[] = {
        {"en", "Quarn daily 2026-12-28: %s, %d moves (par %d), streak 1", false},
        {"fr", "Quarn du jour 2026-12-28 : %s, %d coups (par %d), série 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        online::ScopedEnv account("QUARN_GPG_ACCOUNT", "sharer");
        GameRun game(_data, _dir.file(std::string("share_") + c.language),
                     seed(std::string("share_") + c.language));
        game.setLanguage(c.language);
        game.setExtraArgs({"--date", day.Format()});
        game.wait(2);
        ASSERT_TRUE(game.tapButton(game.look(), "daily"));
        game.wait(1);
        if (c.hinted) {
            // A hint near the end, then the last move taken back (which ends the hint, so the keys'
            // cursor starts where they expect) and the way played on.
            DailyLevel start = level, end = level;
            start.solution.resize(level.solution.size() - 1);
            end.solution.erase(end.solution.begin(), end.solution.end() - 2);
            playSolution(game, start);
            game.key("h");
            game.frames(2);
            game.key("z");
            game.frames(2);
            playSolution(game, end);
        } else {
            playSolution(game, level);
        }
        game.wait(3);
        const Scene won = game.look();
        ASSERT_TRUE(won.button("share"));
        EXPECT_EQ(won.shows("daily_helped"), c.hinted);
        const std::string time = won.first("text", "chrono").text();
        ASSERT_TRUE(game.tapButton(won, "share"));
        game.frames(2);
        ASSERT_EQ(game.run().exitCode, 0);
        char expected[256];
        std::snprintf(expected, sizeof(expected), c.format, time.c_str(),
                      static_cast<int>(level.solution.size()), static_cast<int>(level.solution.size()));
        const std::string shared = readFile(game.saveDir() + "/clipboard.txt");
        EXPECT_EQ(shared, expected);
        for (const std::string& letters : {DNAToString(level.left), DNAToString(level.right)})
            EXPECT_EQ(shared.find(letters), std::string::npos) << "no spoiler";
        const Json::Value daily = game.saveRecord()["daily"];
        EXPECT_EQ(daily["Solved"].asInt(), 1);
        EXPECT_EQ(daily["LastHelped"].asBool(), c.hinted);
        const bool onBoard =
            std::filesystem::exists(game.saveDir() + "/cloud/boards/daily-" + day.Format() + ".board");
        EXPECT_EQ(onBoard, !c.hinted);
    }
}

// The daily's solution shows only once the day is lost or given up: the pause popup gives it up.
TEST_F(GamePlayAidsRun, GivingTheDailyUpReplaysItsSolution) {
    const CalendarDate day{2026, 12, 31};
    const DailyLevel level = DailyLevel::Make(day);
    GameRun game(_data, _dir.file("give_up"), seed("give_up"));
    game.setExtraArgs({"--date", day.Format()});
    game.wait(2);
    ASSERT_TRUE(game.tapButton(game.look(), "daily"));
    game.wait(1);
    const Scene playing = game.look();
    EXPECT_FALSE(playing.shows("solution_step"));
    game.key("back");
    game.wait(1);
    ASSERT_TRUE(game.tapButton(game.look(), "giveup"));
    game.wait(0.5);
    EXPECT_EQ(game.look().first("solution_step").text(),
              "Solution 0/" + std::to_string(level.solution.size()));
    game.wait(SolutionReplay::STEP_TIME * static_cast<double>(level.solution.size()) + 2);
    const Scene shown = game.look();
    EXPECT_EQ(strand(shown, "player_dna"), DNAToString(level.right));
    EXPECT_TRUE(shown.button("retry"));
    ASSERT_EQ(game.run().exitCode, 0);
    const Json::Value record = game.saveRecord();
    EXPECT_EQ(record["daily"]["Solved"].asInt(), 0);
    EXPECT_EQ(record["Losses"].asInt(), 1);
}

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

Box boxOf(const SceneNode& node) {
    return {node.box(0), node.box(1), node.box(2), node.box(3)};
}

bool overlaps(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The shown nodes with a box whose first name, from the canvas root, is one of `tops`.
std::vector<SceneNode> shownUnder(const Scene& scene, const std::vector<std::string>& tops) {
    return scene.all([&](const SceneNode& n) {
        if (!n.shown || !n.hasBox() || n.box(2) <= 0 || n.box(3) <= 0) return false;
        const std::string top = n.path.substr(0, n.path.find('/'));
        return std::find(tops.begin(), tops.end(), top) != tops.end();
    });
}

// The words naming the strands show whole on the canvas however long the strands grow, clear of
// the strands, the top bar and the buttons; and no button covers the strands.
// A pack level for a short strand, days of the daily for the long ones, each grown by all its
// insertions (the strand's reach; 12 rows still leave room under them, 13 do not).
TEST_F(GamePlayAidsRun, TheStrandsKeepTheirNamesInSightShortOrLong) {
    const struct {
        int reach;
        int level;        // of the first pack, when no day is given
        const char* date; // the daily's day
        int insertions;
        const char* language;
    } cases[] = {
        {4, 2, "", 0, "fr"},
        {12, 0, "2027-01-06", 3, "en"},
        {13, 0, "2027-01-02", 2, "fr"},
        {14, 0, "2026-12-26", 3, "en"},
        {15, 0, "2026-12-27", 4, "fr"},
        {16, 0, "2027-04-18", 6, "en"},
    };
    const std::vector<std::string> strands = {"player_dna", "target_dna"};
    const std::vector<std::string> others = {"play_aids", "choose mutation", "menu",       "help",
                                             "chrono",    "level_badge",     "instruction"};
    for (const auto& c : cases) {
        const std::string name = "reach_" + std::to_string(c.reach);
        SCOPED_TRACE(name);
        GameRun game(_data, _dir.file(name), seed(name));
        game.setLanguage(c.language);
        ASSERT_TRUE(openDailyOrLevel(game, c.date, c.level));
        for (int i = 0; i < c.insertions; ++i) {
            move(game, "i", 0, "g"); // a wide letter
            game.wait(0.4);
        }
        const Scene grown = game.look();
        ASSERT_EQ(static_cast<int>(strand(grown, "player_dna").size()), c.reach);
        const std::vector<SceneNode> drawn = shownUnder(grown, strands);
        const std::vector<SceneNode> controls = shownUnder(grown, others);
        ASSERT_FALSE(drawn.empty());
        ASSERT_FALSE(controls.empty());
        std::vector<Box> words;
        for (const char* word : {"origin", "target"}) {
            const SceneNode label = grown.first(word, "bottom_help");
            EXPECT_TRUE(label.onCanvas()) << word;
            if (!label.onCanvas()) continue;
            const Box box = boxOf(label);
            EXPECT_GE(box.x, 0) << word;
            EXPECT_GE(box.y, 0) << word;
            EXPECT_LE(box.x + box.w, 128) << word;
            EXPECT_LE(box.y + box.h, 192) << word;
            for (const std::vector<SceneNode>* nodes : {&drawn, &controls})
                for (const SceneNode& node : *nodes)
                    EXPECT_FALSE(overlaps(box, boxOf(node))) << word << " covers " << node.path;
            words.push_back(box);
        }
        if (words.size() == 2) {
            EXPECT_FALSE(overlaps(words[0], words[1]));
        }
        for (const SceneNode& control : controls)
            for (const SceneNode& node : drawn)
                EXPECT_FALSE(overlaps(boxOf(control), boxOf(node)))
                    << control.path << " covers " << node.path;
    }
}

// The marks of a lost strand, from the top: for each letter x when it carries the cross, and for
// each gap (before the first letter, ..., after the last) the digit 1 when it carries the wedge.
struct LossMarksSeen {
    std::string changed, missing;
};

LossMarksSeen lossMarks(const Scene& scene) {
    LossMarksSeen seen;
    std::vector<double> letters, crosses, wedges;
    for (const SceneNode& node :
         scene.all([](const SceneNode& n) { return n.shown && n.path.rfind("player_dna/", 0) == 0; })) {
        if (node.text().size() == 1) letters.push_back(node.centre().y);
        if (node.name() == "differs") crosses.push_back(node.centre().y);
        if (node.name() == "missing") wedges.push_back(node.centre().y);
    }
    std::sort(letters.begin(), letters.end(), std::greater<>());
    for (double letter : letters) {
        bool marked = false;
        for (double cross : crosses)
            marked = marked || std::abs(cross - letter) < 2;
        seen.changed += marked ? 'x' : '.';
    }
    // A wedge stands between the letter above it and the one below, half a row from each.
    for (size_t gap = 0; gap <= letters.size(); ++gap) {
        const double above = gap == 0 ? letters.front() + 6 : letters[gap - 1];
        const double below = gap == letters.size() ? letters.back() - 6 : letters[gap];
        bool marked = false;
        for (double wedge : wedges)
            marked = marked || (wedge < above - 1 && wedge > below + 1);
        seen.missing += marked ? '1' : '0';
    }
    return seen;
}

// The replay's Skip button covers nothing of a hard day's strands grown by their insertions.
TEST_F(GamePlayAidsRun, TheReplaysSkipButtonLeavesALongStrandInSight) {
    GameRun game(_data, _dir.file("skip_long"), seed("skip_long"));
    ASSERT_TRUE(openDailyOrLevel(game, "2026-12-27", 0)); // Sunday: 11 letters that grow to 15
    game.key("back");
    game.wait(1);
    ASSERT_TRUE(game.tapButton(game.look(), "giveup"));
    // The first two moves put letters in.
    game.wait(SolutionReplay::STEP_TIME * 2 + 0.3);
    const Scene replay = game.look();
    const SceneNode skip = replay.button("skip");
    ASSERT_TRUE(skip);
    EXPECT_GE(strand(replay, "player_dna").size(), 13u);
    for (const SceneNode& node : shownUnder(replay, {"player_dna", "target_dna"}))
        EXPECT_FALSE(overlaps(boxOf(node), boxOf(skip))) << node.path;
}

// A hint at the bottom gap of a long strand: the words stacked between the strands give way to its
// mark. Saturday 19 December 2026 from two Cs put in at 9: the hint puts a C in at 12, the last gap.
TEST_F(GamePlayAidsRun, TheStackedStrandNamesGiveWayToAHintOnALowRow) {
    for (const char* language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        GameRun game(_data, _dir.file(std::string("low_") + language), seed(std::string("low_") + language));
        game.setLanguage(language);
        ASSERT_TRUE(openDailyOrLevel(game, "2026-12-19", 0));
        move(game, "i", 9, "c");
        move(game, "i", 9, "c");
        game.key("h");
        game.frames(2);
        game.key("i");
        game.wait(0.5);
        const Scene hinted = game.look();
        const SceneNode mark = hinted.first("hint_mark");
        ASSERT_TRUE(mark && mark.shown) << "no hint mark";
        EXPECT_LT(mark.box(1), 19) << "the hint is not on a low row any more: pick another day";
        int words = 0;
        for (const char* name : {"origin", "target"}) {
            const SceneNode word = hinted.first(name, "bottom_help");
            ASSERT_TRUE(word);
            words += word.shown ? 1 : 0;
            if (word.shown) {
                EXPECT_FALSE(overlaps(boxOf(word), boxOf(mark))) << name;
            }
        }
        EXPECT_GE(words, 1) << "the words left with the mark";
    }
}

// After a loss the player's strand marks exactly where it still differs from the target, in sight
// above and under the game-over popup; the marks go with the popup.
TEST_F(GamePlayAidsRun, ALossMarksWhereTheStrandStillDiffersFromTheTarget) {
    struct Case {
        const char* name;
        const char* date; // empty: level 5 of the first pack
        std::vector<std::pair<const char*, int>> moves;
        const char *changed, *missing; // empty: worked out from the strands shown
        const char* language;
    };
    const Case cases[] = {
        // ACGT into ACGTA: two Gs put on top leave GGACGT, whose Gs go and which lacks a last A.
        {"pack", "", {{"i", 0}, {"i", 0}}, "xx....", "0000001", "en"},
        // A hard day's daily (Sunday) lost by every mutation at the top.
        {"daily",
         "2026-12-27",
         {{"i", 0}, {"i", 0}, {"i", 0}, {"i", 0}, {"d", 0}, {"d", 0}, {"d", 0}, {"v", 0}},
         "",
         "",
         "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun game(_data, _dir.file(std::string("loss_") + c.name), seed(std::string("loss_") + c.name));
        game.setLanguage(c.language);
        ASSERT_TRUE(openDailyOrLevel(game, c.date, 4));
        for (const auto& [kind, position] : c.moves) {
            move(game, kind, position, std::string(kind) == "i" ? "g" : nullptr);
            game.wait(0.4);
        }
        game.wait(1);
        const Scene lost = game.look();
        ASSERT_TRUE(lost.button("retry")) << "the game-over popup";
        std::string changed = c.changed, missing = c.missing;
        if (changed.empty()) {
            const levels::StrandDifferences differences = levels::DifferencesOf(
                StringToDNA(strand(lost, "player_dna")), StringToDNA(strand(lost, "target_dna")));
            for (bool d : differences.changed)
                changed += d ? 'x' : '.';
            for (int32_t n : differences.missing)
                missing += n > 0 ? '1' : '0';
            EXPECT_NE(changed.find('x'), std::string::npos);
            EXPECT_NE(missing.find('1'), std::string::npos);
        }
        const LossMarksSeen seen = lossMarks(lost);
        EXPECT_EQ(seen.changed, changed);
        EXPECT_EQ(seen.missing, missing);
        // The panel leaves every mark in sight, and no button of the screen under it shows over it.
        const SceneNode panel = lost.first("popup small bg");
        ASSERT_TRUE(panel.onCanvas());
        for (const SceneNode& button : lost.all([](const SceneNode& n) {
                 return n.isButton() && n.onCanvas() && n.hasBox() && n.path.rfind("popup main", 0) != 0;
             }))
            EXPECT_FALSE(overlaps(boxOf(button), boxOf(panel))) << button.path;
        for (const char* mark : {"differs", "missing"})
            for (const SceneNode& node : lost.named(mark))
                if (node.shown) {
                    EXPECT_FALSE(overlaps(boxOf(node), boxOf(panel))) << mark;
                }
        // Undo closes the popup, and the marks go with it.
        ASSERT_TRUE(game.tapButton(lost, "undo"));
        game.wait(1);
        const Scene back = game.look();
        EXPECT_FALSE(back.shows("differs"));
        EXPECT_FALSE(back.shows("missing"));
    }
}

} // namespace
} // namespace e2e

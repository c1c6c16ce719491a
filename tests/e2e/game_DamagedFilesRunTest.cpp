// The real game on save directories and data that a full disk, a stray directory or a damaged
// file left behind: it tells the player once, plays on, and keeps every good file.
#include "game_GameRun.h"
#include "game_OnlineSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace e2e {
namespace {

class GameDamagedFilesRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    // Plays the first lesson to its win, which saves.
    static void WinFirstLesson(GameRun& game) {
        game.wait(2);
        ASSERT_TRUE(game.playFirstLessonToItsWin());
        // The letter arrives, then the win saves.
        game.wait(0.6);
    }

    TempDir dir;
    std::string _data;
};

// A directory where the save's new file is written: every save fails. A good save beside it is
// what the game plays from, and it is still there, byte for byte, when the game has quit.
TEST_F(GameDamagedFilesRun, ASaveThatCannotBeWrittenIsShownOnceAndCostsNoGoodFile) {
    GameRun first(_data, dir.file("first"));
    WinFirstLesson(first);
    ASSERT_EQ(first.run().exitCode, 0);
    const std::string seed = dir.file("seed");
    std::filesystem::copy(first.saveDir(), seed, std::filesystem::copy_options::recursive);
    std::filesystem::create_directory(seed + "/qrnnew.sav");
    const std::string good = readFile(seed + "/qrn.sav");
    ASSERT_FALSE(good.empty());

    GameRun game(_data, dir.file("blocked"), seed);
    game.wait(2);
    Scene menu = game.look();
    EXPECT_FALSE(menu.shows("notice")) << "nothing failed yet";
    ASSERT_TRUE(game.tapButton(menu, "play"));
    game.wait(1);
    Scene levels = game.look();
    // The first lesson counts as done: the good save was read.
    ASSERT_TRUE(game.tapLevel(levels, 0, 0));
    game.wait(1);
    Scene lesson = game.look();
    ASSERT_TRUE(game.tapButton(lesson, "mut_ins"));
    game.frames(2);
    ASSERT_TRUE(game.tapHiddenButton(lesson, "down"));
    game.frames(5);
    ASSERT_TRUE(game.tapHiddenButton(lesson, "down"));
    game.wait(0.5);
    ASSERT_TRUE(game.tapHiddenButton(lesson, "valid"));
    game.wait(0.5);
    Scene letters = game.look();
    ASSERT_TRUE(game.tapButton(letters, "actg_C"));
    // The letter arrives, then the win tries to save.
    game.wait(0.6);
    game.setScript(game.script() + "shot notice.png\n");
    Scene told = game.look();
    ASSERT_TRUE(told.shows("notice")) << "the failed save was not shown";
    EXPECT_EQ(told.first("notice").shownTexts(), "Progress not saved!");
    EXPECT_EQ(told.named("notice").size(), 1u);
    // The game plays on: the win popup comes as usual, and the notice goes after a while.
    game.wait(5);
    Scene later = game.look();
    EXPECT_TRUE(later.shows("eol_add_node"));
    EXPECT_FALSE(later.shows("notice"));
    ProcessResult end = game.run();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_NE(end.err.find("notice shown: notice_save_failed"), std::string::npos) << end.err;
    EXPECT_EQ(readFile(game.saveDir() + "/qrn.sav"), good);
}

TEST_F(GameDamagedFilesRun, AnUnreadableLevelsFileIsShownAndNamedInTheLog) {
    const std::string data = dir.file("data");
    std::filesystem::copy(_data, data, std::filesystem::copy_options::recursive);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", "not a packed file at all"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        writeFile(data + "/levels/levels.json.kvz", c.bytes);
        GameRun game(data, dir.file(c.name));
        game.wait(2);
        game.setScript(game.script() + "shot levels.png\n");
        Scene menu = game.look();
        ASSERT_TRUE(menu.shows("notice")) << c.name;
        EXPECT_EQ(menu.first("notice").shownTexts(), "Levels unreadable!") << c.name;
        // It stays: there is nothing to play without the levels.
        game.wait(10);
        ProcessResult end = game.run();
        EXPECT_EQ(end.exitCode, 0) << c.name;
        EXPECT_NE(end.err.find("levels file levels/levels.json.kvz"), std::string::npos) << end.err;
        EXPECT_TRUE(game.look().shows("notice")) << c.name;
    }
}

// The same bit flipped in two bytes 30 apart (in the scrambled file, the same flip as in the text):
// the save's check bytes do not see it, but the record no longer reads. The game goes on from the
// previous copy and keeps the damaged file aside instead of rotating it over that copy.
TEST_F(GameDamagedFilesRun, AMainSaveDamagedPastItsCheckBytesGivesWayToThePreviousCopy) {
    GameRun first(_data, dir.file("first"));
    WinFirstLesson(first);
    ASSERT_EQ(first.run().exitCode, 0);
    GameRun second(_data, dir.file("second"), first.saveDir());
    second.wait(1);
    ASSERT_EQ(second.run().exitCode, 0);
    const std::string seed = dir.file("seed");
    std::filesystem::copy(second.saveDir(), seed, std::filesystem::copy_options::recursive);
    std::string damaged = readFile(seed + "/qrn.sav");
    const std::string previous = readFile(seed + "/qrnprevious.sav");
    ASSERT_GT(damaged.size(), 40u);
    ASSERT_FALSE(previous.empty());
    damaged[1] = static_cast<char>(damaged[1] ^ 0x10);
    damaged[31] = static_cast<char>(damaged[31] ^ 0x10);
    writeFile(seed + "/qrn.sav", damaged);
    // What a kill in the middle of writing a file leaves beside it.
    writeFile(seed + "/qrnnew.sav.tmp-Xy12Zw", damaged.substr(0, 20));

    GameRun game(_data, dir.file("damaged"), seed);
    game.wait(1);
    ProcessResult end = game.run();
    ASSERT_EQ(end.exitCode, 0) << end.err;
    EXPECT_NE(end.err.find("is damaged: kept aside as"), std::string::npos) << end.err;
    // The previous copy's progress (a lesson done, one run before) goes on.
    const Json::Value save = game.saveRecord();
    EXPECT_EQ(save["NbRuns"].asInt(), 2);
    EXPECT_TRUE(save["game_play_data"]["PackSaves"][0]["Completed"][0].asBool());
    EXPECT_EQ(readFile(game.saveDir() + "/qrnprevious.sav"), previous);
    EXPECT_EQ(readFile(game.saveDir() + "/qrndamaged.sav"), damaged);
    EXPECT_FALSE(std::filesystem::exists(game.saveDir() + "/qrnnew.sav.tmp-Xy12Zw"));
}

// A save whose counters and achievements hold values of the wrong kind (an editor, another
// version): those take their defaults, and the lessons, the daily record and the settings go on.
// The file itself is kept aside at the first save, not rotated into the previous copy's place.
TEST_F(GameDamagedFilesRun, ASaveWithFieldsOfTheWrongKindKeepsItsLevels) {
    const std::string seed = dir.file("seed");
    std::filesystem::create_directories(seed);
    writeFile(
        dir.file("record.json"),
        R"({"NbRuns":3,"Sound":false,"Wins":[1,2],"Losses":{},"achievements":{"lessons":4},)"
        R"("daily":{"LastDay":20000,"LastTime":40.5,"BestTime":40.5,"Streak":1,"BestStreak":1,"Solved":1},)"
        R"("game_play_data":{"Completed":[],"PackSaves":[{"Name":"1","BestTimes":[],)"
        R"("Completed":[true,true,true,true,true]}]}})");
    const std::filesystem::path tool = std::filesystem::path(QUARN_BINARY).parent_path() / "quarn-tool";
    ASSERT_EQ(
        std::system(
            (tool.string() + " save-write " + dir.file("record.json") + " " + seed + "/qrn.sav").c_str()),
        0);
    const std::string written = readFile(seed + "/qrn.sav");

    GameRun game(_data, dir.file("run"), seed);
    game.wait(2);
    ASSERT_TRUE(game.tapButton(game.look(), "play"));
    game.wait(1);
    const Scene levels = game.look();
    for (int level = 0; level < 6; ++level) {
        const SceneNode button = levels.levelButton(0, level);
        ASSERT_TRUE(button && button.onCanvas()) << "level " << level;
        EXPECT_EQ(button.pressedLook(), level < 5) << "level " << level;
    }
    const ProcessResult end = game.run();
    ASSERT_EQ(end.exitCode, 0) << end.err;
    for (const char* field : {"Wins", "Losses", "achievements"})
        EXPECT_NE(end.err.find(std::string("record field ") + field + " holds a value of the wrong kind"),
                  std::string::npos)
            << end.err;
    const Json::Value save = game.saveRecord();
    EXPECT_EQ(save["NbRuns"].asInt(), 4);
    EXPECT_FALSE(save["Sound"].asBool());
    EXPECT_EQ(save["Wins"].asInt(), 0);
    EXPECT_EQ(save["daily"]["LastDay"].asInt(), 20000);
    EXPECT_TRUE(save["game_play_data"]["PackSaves"][0]["Completed"][4].asBool());
    EXPECT_EQ(readFile(game.saveDir() + "/qrndamaged.sav"), written);
}

// Sizes and script lines the runner refuses with status 2 before anything big or wrong happens.
TEST_F(GameDamagedFilesRun, HugeSizesAndEarlyCapturesAreRefused) {
    writeFile(dir.file("early.txt"), "shot early.png\n");
    writeFile(dir.file("screen.txt"), "frames 1\nscreen big.png\n");
    writeFile(dir.file("long.txt"), "frames 2000000000\n");
    const struct {
        std::vector<std::string> args;
        const char* message;
        const char* file;
    } cases[] = {
        {{"--headless", "--frames", "1", "-r", "100000x100000", "--screenshot", "big.png"},
         "too large",
         "big.png"},
        {{"-r", "100000x100000", "--script", "screen.txt"}, "too large", "big.png"},
        {{"-r20000x20000", "--headless", "--frames", "1"}, "too large", ""},
        {{"--script", "early.txt"}, "script line 1: nothing on screen yet", "early.png"},
        {{"--script", "long.txt"}, "script line 1: frame count must be", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--data",         _data,          "--save-dir",
                                         dir.file("save"), "--config-url", "http://127.0.0.1:1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = runQuarn(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (*c.file) {
            EXPECT_FALSE(std::filesystem::exists(dir.file(c.file))) << c.file;
        }
    }
}

// Values from the environment, the command line and a script reach the log with the bytes a
// terminal would act on escaped: none clears the screen or retitles the window.
TEST_F(GameDamagedFilesRun, ControlBytesFromOutsideReachTheLogEscaped) {
    writeFile(dir.file("bad.txt"), "frames 1\ntap 1 \x1b[2J\n");
    const struct {
        const char* name;
        const char* variable; // set to `value` for the run, or null
        std::string value;
        std::vector<std::string> args;
        const char* logged;
    } cases[] = {
        {"QUARN_DATE",
         "QUARN_DATE",
         "\x1b[2J\x1b[H2026-12-26",
         {"--headless", "--frames", "2"},
         "\"\\x1b[2J\\x1b[H2026-12-26\" is not a date"},
        {"QUARN_GPG_ACCOUNT",
         "QUARN_GPG_ACCOUNT",
         "eve\x1b]0;pwned\x07",
         {"--headless", "--frames", "2"},
         "account 'eve\\x1b]0;pwned\\x07'"},
        {"an option",
         nullptr,
         "",
         {"--lang", "x\x1b[2J", "--headless", "--frames", "2"},
         "unknown language \"x\\x1b[2J\""},
        {"an unknown option", nullptr, "", {"--\x1b[2J"}, "\\x1b[2J"},
        {"a script line", nullptr, "", {"--script", "bad.txt"}, "\\x1b[2J"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<online::ScopedEnv> env;
        if (c.variable) env = std::make_unique<online::ScopedEnv>(c.variable, c.value);
        std::vector<std::string> args = {"--data",         _data,          "--save-dir",
                                         dir.file("save"), "--config-url", "http://127.0.0.1:1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runQuarn(args, dir.path());
        EXPECT_NE(r.err.find(c.logged), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.name;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.name;
    }
}

} // namespace
} // namespace e2e

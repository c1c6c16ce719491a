// The daily level played as a player does, day after day, from a fresh save: the lessons first,
// then the main menu's daily button, a win through the keys, the streak on the win popup and the
// toast of an achievement; a restart finds it all again; later days start new puzzles and the
// streak goes on, or ends after a missed day. The leaderboard of a day ranks two accounts' times.
#include "game_DailyPlay.h"
#include "game_GameRun.h"
#include "game_Lessons.h"
#include "game_OnlineSupport.h"

#include "game/daily/CalendarDate.h"
#include "game/daily/DailyLevel.h"
#include "game/puzzle/ACTG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

const CalendarDate DAY_ONE{2026, 12, 26};
// The tick the daily button shows once the day is solved.
const char* const SOLVED_TICK = "\xE2\x83\x8B";

CalendarDate After(const CalendarDate& date, int days) {
    return CalendarDate::FromDayNumber(date.DayNumber() + days);
}

std::string strand(const Scene& scene, const char* name) {
    const SceneNode node = scene.first(name);
    return node ? node.shownTexts() : "(no " + std::string(name) + ")";
}

bool inside(const SceneNode& node) {
    return node && node.hasBox() && node.box(0) >= 0 && node.box(1) >= 0 &&
           node.box(0) + node.box(2) <= 128 && node.box(1) + node.box(3) <= 192;
}

bool overlap(const SceneNode& a, const SceneNode& b) {
    return a.box(0) < b.box(0) + b.box(2) && b.box(0) < a.box(0) + a.box(2) &&
           a.box(1) < b.box(1) + b.box(3) && b.box(1) < a.box(1) + a.box(3);
}

std::string describe(const SceneNode& node) {
    if (!node || !node.hasBox()) return "(missing)";
    return node.path + " [" + std::to_string(node.box(0)) + " " + std::to_string(node.box(1)) + " " +
           std::to_string(node.box(2)) + " " + std::to_string(node.box(3)) + "]";
}

// The daily button shows on the canvas clear of every other element of the main menu.
void expectDailyButtonClear(const Scene& menu) {
    const SceneNode daily = menu.button("daily");
    ASSERT_TRUE(daily) << "no daily button";
    EXPECT_TRUE(inside(daily)) << describe(daily);
    for (const char* other : {"stats", "settings", "play"}) {
        const SceneNode button = menu.button(other);
        ASSERT_TRUE(button) << other;
        EXPECT_FALSE(overlap(daily, button)) << describe(daily) << " and " << describe(button);
    }
    // The promotion and the completed-levels display, when the menu shows them.
    for (const char* name : {"btn_ad", "try", "bg"}) {
        for (const SceneNode& node : menu.named(name)) {
            if (!node.shown || !node.hasBox() || node.box(2) == 0) continue;
            EXPECT_FALSE(overlap(daily, node)) << describe(daily) << " and " << describe(node);
        }
    }
}

// From the main menu: the daily button, the level, its win; snapshots "<tag>_level" (the level as it
// opens), "<tag>_won" (the moment after the win) and "<tag>_popup" (the win popup).
::testing::AssertionResult playDaily(GameRun& game, const Scene& menu, const DailyLevel& level,
                                     const std::string& tag, double pause = 0) {
    ::testing::AssertionResult tapped = game.tapButton(menu, "daily");
    if (!tapped) return tapped;
    game.wait(1);
    game.keepScene(tag + "_level");
    if (pause > 0) game.wait(pause);
    playSolution(game, level);
    game.wait(0.5);
    game.keepScene(tag + "_won");
    game.tap({64, 96});
    game.wait(0.6);
    game.keepScene(tag + "_popup");
    return ::testing::AssertionSuccess();
}

// The figure a statistics row ends with.
char lastFigure(const Scene& scene, const char* row) {
    const std::string text = scene.first(row).shownTexts();
    return text.empty() ? '?' : text.back();
}

std::string streakText(const Scene& popup) {
    const SceneNode label = popup.first("daily_streak");
    return label && label.shown ? label.text() : "(no streak)";
}

class GameDailyRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    // A save directory kept apart from the runs (each run starts from a fresh copy of its seed).
    std::string keep(const GameRun& run, const std::string& name) {
        const std::string copy = dir.file(name);
        std::error_code ec;
        std::filesystem::remove_all(copy, ec);
        std::filesystem::copy(run.saveDir(), copy, std::filesystem::copy_options::recursive, ec);
        EXPECT_FALSE(ec) << ec.message();
        return copy;
    }

    static void dated(GameRun& run, const CalendarDate& date) { run.setExtraArgs({"--date", date.Format()}); }

    TempDir dir;
    std::string _data;
};

TEST_F(GameDailyRun, AFreshPlayerKeepsAStreakDayAfterDayAndLosesItAfterAMissedDay) {
    const DailyLevel first = DailyLevel::Make(DAY_ONE);

    // Day one: the lessons, then the daily level from the main menu.
    GameRun game(_data, dir.file("day1"));
    dated(game, DAY_ONE);
    game.wait(2);
    const Scene fresh = game.look();
    EXPECT_FALSE(fresh.button("daily")) << "the daily level is offered before the lessons";
    ASSERT_TRUE(game.tapButton(fresh, "play"));
    game.wait(1);
    const Scene lesson = game.look();
    Scene winPopup;
    for (size_t i = 0; i < std::size(LESSONS); ++i) {
        SCOPED_TRACE(LESSONS[i].mutation);
        const Lesson& l = LESSONS[i];
        ASSERT_TRUE(game.pressAsBefore(lesson, LESSONS[0].mutation, l.mutation));
        game.frames(2);
        for (int tap = 0; tap < l.cursorTaps; ++tap) {
            ASSERT_TRUE(game.tapHiddenButton(lesson, l.cursor));
            game.frames(2);
        }
        ASSERT_TRUE(game.tapHiddenButton(lesson, "valid"));
        game.wait(0.5);
        if (l.letter) {
            const Scene letters = game.look();
            ASSERT_TRUE(game.tapButton(letters, l.letter));
            game.wait(0.3);
        }
        game.tap({64, 96});
        game.wait(0.6);
        game.keepScene("lesson" + std::to_string(i) + "_won");
        if (i == 0) winPopup = game.look();
        // The last lesson goes back to the menu instead of on to the next level.
        ASSERT_TRUE(game.pressAsBefore(winPopup, i + 1 < std::size(LESSONS) ? "next" : "backtomenu"));
        game.wait(0.5);
    }
    const Scene selection = game.look();
    ASSERT_TRUE(game.tapButton(selection, "back"));
    game.wait(1);
    const Scene menu = game.look();
    expectDailyButtonClear(menu);
    const std::string dayOneText = menu.button("daily").shownTexts();
    EXPECT_NE(dayOneText.find("Dec 26"), std::string::npos) << dayOneText;
    EXPECT_EQ(dayOneText.find(SOLVED_TICK), std::string::npos) << "solved before it is played";

    ASSERT_TRUE(playDaily(game, menu, first, "one"));
    ASSERT_EQ(game.run().exitCode, 0);
    EXPECT_TRUE(game.checkPressesAsBefore());
    EXPECT_EQ(strand(game.snapshot("one_level"), "player_dna"), DNAToString(first.left));
    EXPECT_EQ(strand(game.snapshot("one_level"), "target_dna"), DNAToString(first.right));
    // The last lesson's win earns the lessons' achievement: its toast shows over the game.
    const Scene lessonsWon = game.snapshot("lesson3_won");
    const SceneNode toast = lessonsWon.first("ach_toast");
    ASSERT_TRUE(toast) << "no achievement toast after the lessons";
    EXPECT_TRUE(toast.onCanvas());
    EXPECT_FALSE(toast.shownTexts().empty());
    EXPECT_FALSE(toast.isButton()) << "the toast takes no taps";
    // Over the win popup and the screen that follows it, it covers no button.
    for (const Scene* scene : {&lessonsWon, &selection}) {
        const SceneNode shown = scene->first("ach_toast");
        if (!shown || !shown.onCanvas()) continue;
        for (const SceneNode& button :
             scene->all([](const SceneNode& n) { return n.isButton() && n.onCanvas() && n.hasBox(); })) {
            const bool covered =
                button.box(0) < shown.box(0) + shown.box(2) && shown.box(0) < button.box(0) + button.box(2) &&
                button.box(1) < shown.box(1) + shown.box(3) && shown.box(1) < button.box(1) + button.box(3);
            EXPECT_FALSE(covered) << "the toast covers " << button.path;
        }
    }
    EXPECT_EQ(streakText(game.snapshot("one_popup")), "Days in a row: 1");
    Json::Value save = game.saveRecord();
    EXPECT_EQ(save["daily"]["LastDay"].asInt64(), DAY_ONE.DayNumber());
    EXPECT_EQ(save["daily"]["Streak"].asInt(), 1);
    EXPECT_EQ(save["daily"]["Solved"].asInt(), 1);
    std::map<std::string, int> earned;
    for (const Json::Value& entry : save["achievements"])
        earned[entry["key"].asString()] = entry["value"].asInt();
    EXPECT_EQ(earned["lessons"], 4);
    EXPECT_EQ(earned["no_spare"], 1);
    const std::string dayOne = keep(game, "after_day1");

    // A restart the same day: the day shows solved, nothing is announced again, the statistics
    // show the streak and the achievements; the keyboard's focus reaches the daily button.
    GameRun again(_data, dir.file("restart"), dayOne);
    dated(again, DAY_ONE);
    again.wait(2);
    const Scene back = again.look();
    expectDailyButtonClear(back);
    EXPECT_NE(back.button("daily").shownTexts().find(SOLVED_TICK), std::string::npos)
        << back.button("daily").shownTexts();
    for (int tab = 0; tab < 8; ++tab) {
        again.key("tab");
        again.frames(2);
        again.keepScene("tab" + std::to_string(tab));
    }
    again.wait(3);
    again.keepScene("later");
    ASSERT_EQ(again.run().exitCode, 0);
    bool focused = false;
    const SceneNode daily = back.button("daily");
    for (int tab = 0; tab < 8; ++tab) {
        const Scene scene = again.snapshot("tab" + std::to_string(tab));
        const SceneNode frame = scene.first("focus");
        if (frame && frame.shown && frame.hasBox() && frame.box(0) <= daily.box(0) &&
            frame.box(1) <= daily.box(1) && frame.box(0) + frame.box(2) >= daily.box(0) + daily.box(2) &&
            frame.box(1) + frame.box(3) >= daily.box(1) + daily.box(3))
            focused = true;
        EXPECT_FALSE(scene.first("ach_toast")) << "an achievement announced again after a restart";
    }
    EXPECT_TRUE(focused) << "Tab never reaches the daily button";
    EXPECT_FALSE(again.snapshot("later").first("ach_toast"));

    GameRun stats(_data, dir.file("stats"), dayOne);
    dated(stats, DAY_ONE);
    stats.wait(2);
    const Scene statsMenu = stats.look();
    ASSERT_TRUE(stats.tapButton(statsMenu, "stats"));
    stats.wait(1);
    const Scene statsPopup = stats.look();
    EXPECT_EQ(lastFigure(statsPopup, "daily_streak"), '1') << statsPopup.first("daily_streak").shownTexts();
    ASSERT_TRUE(stats.tapButton(statsPopup, "achievements"));
    stats.wait(1);
    const Scene page = stats.look();
    for (const char* id : {"earned_lessons", "earned_no_spare"})
        EXPECT_TRUE(page.first(id).onCanvas()) << id;
    EXPECT_TRUE(page.first("locked_pack_8")) << "the achievements not earned show too";
    EXPECT_FALSE(page.first("earned_pack_8"));

    // In French the button, its date and its tick keep clear of the rest of the menu too.
    GameRun french(_data, dir.file("french"), dayOne);
    french.setLanguage("fr");
    dated(french, DAY_ONE);
    french.wait(2);
    const Scene frenchMenu = french.look();
    expectDailyButtonClear(frenchMenu);
    const std::string frenchText = frenchMenu.button("daily").shownTexts();
    EXPECT_NE(frenchText.find("26 d\xC3\xA9"
                              "c."),
              std::string::npos)
        << frenchText;
    EXPECT_NE(frenchText.find(SOLVED_TICK), std::string::npos) << frenchText;

    // The next day: a new puzzle, the streak at 2.
    const CalendarDate dayTwo = After(DAY_ONE, 1);
    const DailyLevel second = DailyLevel::Make(dayTwo);
    GameRun next(_data, dir.file("day2"), dayOne);
    dated(next, dayTwo);
    next.wait(2);
    const Scene nextMenu = next.look();
    const std::string dayTwoText = nextMenu.button("daily").shownTexts();
    EXPECT_NE(dayTwoText.find("Dec 27"), std::string::npos) << dayTwoText;
    EXPECT_EQ(dayTwoText.find(SOLVED_TICK), std::string::npos) << "a new day shows solved";
    ASSERT_TRUE(playDaily(next, nextMenu, second, "two"));
    ASSERT_EQ(next.run().exitCode, 0);
    const std::string secondStrand = strand(next.snapshot("two_level"), "player_dna");
    EXPECT_EQ(secondStrand, DNAToString(second.left));
    EXPECT_NE(secondStrand, DNAToString(first.left)) << "the same puzzle two days running";
    EXPECT_EQ(streakText(next.snapshot("two_popup")), "Days in a row: 2");
    EXPECT_EQ(next.saveRecord()["daily"]["Streak"].asInt(), 2);
    const std::string dayTwoSave = keep(next, "after_day2");

    // The clock set back to day one: that day is solved already, and its replay changes nothing.
    GameRun backwards(_data, dir.file("backwards"), dayTwoSave);
    dated(backwards, DAY_ONE);
    backwards.wait(2);
    const Scene backwardsMenu = backwards.look();
    EXPECT_NE(backwardsMenu.button("daily").shownTexts().find(SOLVED_TICK), std::string::npos);
    ASSERT_TRUE(playDaily(backwards, backwardsMenu, first, "back"));
    ASSERT_EQ(backwards.run().exitCode, 0);
    EXPECT_EQ(backwards.saveRecord()["daily"], next.saveRecord()["daily"]);

    // Two days after the second: a day was missed, the streak has ended and starts again.
    const CalendarDate dayFour = After(DAY_ONE, 3);
    GameRun later(_data, dir.file("day4"), dayTwoSave);
    dated(later, dayFour);
    later.wait(2);
    const Scene laterMenu = later.look();
    ASSERT_TRUE(later.tapButton(laterMenu, "stats"));
    later.wait(1);
    const Scene laterStats = later.look();
    EXPECT_EQ(lastFigure(laterStats, "daily_streak"), '0') << laterStats.first("daily_streak").shownTexts();
    GameRun fourth(_data, dir.file("day4_play"), dayTwoSave);
    dated(fourth, dayFour);
    fourth.wait(2);
    const Scene fourthMenu = fourth.look();
    ASSERT_TRUE(playDaily(fourth, fourthMenu, DailyLevel::Make(dayFour), "four"));
    ASSERT_EQ(fourth.run().exitCode, 0);
    EXPECT_EQ(streakText(fourth.snapshot("four_popup")), "Days in a row: 1");
    const Json::Value record = fourth.saveRecord()["daily"];
    EXPECT_EQ(record["Streak"].asInt(), 1);
    EXPECT_EQ(record["BestStreak"].asInt(), 2);
    EXPECT_EQ(record["Solved"].asInt(), 3);
}

// A day whose target runs to 13 letters or more: the badge shows the calendar rather than a day
// taken for a level number, and the win popup rests above the strands' top rung. Risen that high,
// it has the top bar's menu button leave rather than overlap it, and the toasts of the quick win's
// achievements stand clear of it.
TEST_F(GameDailyRun, ALongDailyKeepsItsStrandsInViewUnderTheWinPopup) {
    CalendarDate day = DAY_ONE;
    for (int i = 0; i < 366 && DailyLevel::Make(day).right.size() < 13; ++i)
        day = After(day, 1);
    const DailyLevel level = DailyLevel::Make(day);
    ASSERT_GE(level.right.size(), 13u) << "no long daily in a year";
    const std::string seed = dir.file("long_seed");
    std::filesystem::create_directories(seed);
    writeFile(dir.file("long.json"),
              R"({"NbRuns":2,"game_play_data":{"Completed":[],"PackSaves":[{"Name":"1","BestTimes":[],)"
              R"("Completed":[true,true,true,true]}]}})");
    const std::filesystem::path tool = std::filesystem::path(QUARN_BINARY).parent_path() / "quarn-tool";
    ASSERT_EQ(std::system(
                  (tool.string() + " save-write " + dir.file("long.json") + " " + seed + "/qrn.sav").c_str()),
              0);
    GameRun game(_data, dir.file("long"), seed);
    dated(game, day);
    game.wait(2);
    ASSERT_TRUE(playDaily(game, game.look(), level, "long"));
    game.wait(1);
    game.keepScene("long_rest");
    // Two toasts follow each other over the popup (a quick win spending every mutation).
    constexpr int LATER = 10;
    for (int i = 0; i < LATER; ++i) {
        game.wait(0.6);
        game.keepScene("long_later" + std::to_string(i));
    }
    ASSERT_EQ(game.run().exitCode, 0);

    const Scene opened = game.snapshot("long_level");
    const SceneNode badge = opened.first("level_badge");
    ASSERT_TRUE(badge && badge.onCanvas());
    EXPECT_TRUE(opened.first("calendar", "level_badge").shown);
    EXPECT_FALSE(opened.first("number", "level_badge").shown) << "a day of the month read as a level number";

    const Scene popup = game.snapshot("long_rest");
    const SceneNode panel = popup.first("popup small bg", "popup main (eol)");
    ASSERT_TRUE(panel && panel.shown);
    const double top = strandsTop(popup);
    ASSERT_GT(top, 0) << "no letters of the strands";
    EXPECT_GE(panel.box(1), top) << "the win popup covers the strands' top rung";
    EXPECT_TRUE(inside(panel)) << describe(panel);

    int toasts = 0;
    for (int i = -1; i < LATER; ++i) {
        const Scene scene = game.snapshot(i < 0 ? "long_rest" : "long_later" + std::to_string(i));
        SCOPED_TRACE(i);
        const SceneNode shown = scene.first("popup small bg", "popup main (eol)");
        ASSERT_TRUE(shown && shown.shown);
        for (const SceneNode& node : scene.all([](const SceneNode& n) {
                 return n.onCanvas() && n.hasBox() && n.path.rfind("popup main", 0) != 0 &&
                        (n.isButton() || n.name() == "ach_toast");
             }))
            EXPECT_FALSE(overlap(node, shown)) << describe(node) << " over " << describe(shown);
        const SceneNode toast = scene.first("ach_toast");
        toasts += toast && toast.onCanvas() ? 1 : 0;
    }
    EXPECT_GT(toasts, 0) << "no achievement toast while the popup is open";
}

TEST_F(GameDailyRun, TheLeaderboardOfADayRanksTwoAccountsOfOneMachine) {
    // A save with the lessons done, as quarn-tool writes saves.
    const std::string seed = dir.file("lessons_done");
    std::filesystem::create_directories(seed);
    writeFile(dir.file("lessons.json"),
              R"({"NbRuns":2,"game_play_data":{"Completed":[],"PackSaves":[{"Name":"1","BestTimes":[],)"
              R"("Completed":[true,true,true,true]}]}})");
    const std::filesystem::path tool = std::filesystem::path(QUARN_BINARY).parent_path() / "quarn-tool";
    ASSERT_EQ(
        std::system(
            (tool.string() + " save-write " + dir.file("lessons.json") + " " + seed + "/qrn.sav").c_str()),
        0);
    const DailyLevel level = DailyLevel::Make(DAY_ONE);

    std::string boards;
    {
        online::ScopedEnv account("QUARN_GPG_ACCOUNT", "alice");
        GameRun alice(_data, dir.file("alice"), seed);
        dated(alice, DAY_ONE);
        alice.wait(2);
        const Scene aliceMenu = alice.look();
        ASSERT_TRUE(playDaily(alice, aliceMenu, level, "alice"));
        const ProcessResult result = alice.run();
        ASSERT_EQ(result.exitCode, 0);
        // The achievements reach the account: the lessons' steps at start, the daily win's unlock.
        const std::string log = result.out + result.err;
        EXPECT_NE(log.find("steps of quarn_ach_lessons at least 4"), std::string::npos) << log;
        EXPECT_NE(log.find("unlock quarn_ach_no_spare"), std::string::npos) << log;
        boards = alice.saveDir() + "/cloud/boards";
        ASSERT_TRUE(std::filesystem::exists(boards + "/daily-" + DAY_ONE.Format() + ".board"));
    }
    // Bob plays on the same machine: his own game save, the machine's boards.
    const std::string bobSeed = dir.file("bob_seed");
    std::filesystem::copy(seed, bobSeed, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(bobSeed + "/cloud");
    std::filesystem::copy(boards, bobSeed + "/cloud/boards", std::filesystem::copy_options::recursive);

    online::ScopedEnv account("QUARN_GPG_ACCOUNT", "bob");
    GameRun bob(_data, dir.file("bob"), bobSeed);
    dated(bob, DAY_ONE);
    bob.wait(2);
    // Slower than alice by a few seconds.
    const Scene bobMenu = bob.look();
    ASSERT_TRUE(playDaily(bob, bobMenu, level, "bob", 3));
    const Scene popup = bob.look();
    ASSERT_TRUE(bob.tapButton(popup, "backtomenu"));
    bob.wait(1);
    const Scene menu = bob.look();
    ASSERT_TRUE(bob.tapButton(menu, "settings"));
    bob.wait(1);
    const Scene settings = bob.look();
    ASSERT_TRUE(bob.tapButton(settings, "account"));
    bob.wait(1);
    const Scene accountMenu = bob.look();
    ASSERT_TRUE(bob.tapButton(accountMenu, "mi caui:lead"));
    bob.wait(1);
    bob.keepScene("board");
    ASSERT_EQ(bob.run().exitCode, 0);

    const Scene board = bob.snapshot("board");
    const SceneNode top = board.first("row_0", "leaderboard_node");
    const SceneNode mine = board.first("mine", "leaderboard_node");
    ASSERT_TRUE(top && top.onCanvas()) << "no first row on the board";
    ASSERT_TRUE(mine && mine.onCanvas()) << "the player's own row is not marked";
    EXPECT_EQ(top.shownTexts().find("1.alice"), 0u) << top.shownTexts();
    EXPECT_NE(mine.shownTexts().find("2.bob"), std::string::npos) << mine.shownTexts();
    EXPECT_GT(top.box(1), mine.box(1)) << "the first row is not above the second";

    // The board on disk: both times, alice's the lower.
    const std::string text = readFile(bob.saveDir() + "/cloud/boards/daily-" + DAY_ONE.Format() + ".board");
    std::map<std::string, long long> times;
    std::istringstream lines(text);
    long long score = 0;
    std::string player;
    while (lines >> score >> player)
        times[player] = score;
    ASSERT_EQ(times.size(), 2u) << text;
    EXPECT_LT(times["alice"], times["bob"]) << text;
}

} // namespace
} // namespace e2e

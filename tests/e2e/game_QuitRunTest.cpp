// Quitting by the keyboard from every question that ends or restarts the run: the answer's button
// acts inside the keyboard handler, and the game that goes with it must wait until that handler has
// returned. Each run must end cleanly (no abort, no fault) with the run's play time on disk; the
// language's restart question starts the program again, in French, and the script goes on there.
#include "game_GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace {

struct QuitCase {
    const char* name;
    std::vector<std::string> args;
    // Taps by button name on the way to the question (looked up in the scene of that moment).
    std::vector<std::string> buttons;
    // The keys that bring the question and answer it.
    std::vector<std::string> keys;
    // The button the focus stands on before the last key, empty when the last key is not Enter.
    const char* answer;
    // The question is the language's restart, after French was picked.
    bool restarts = false;
};

void PrintTo(const QuitCase& c, std::ostream* out) {
    *out << c.name;
}

const QuitCase CASES[] = {
    // The quit question of the main menu: Left shows the frame, Left again goes to "Yes".
    {"menu_enter_yes", {}, {}, {"back", "+", "left", "left", "+"}, "mi quit_popup:yes"},
    // A second back on the question quits as well.
    {"menu_back_twice", {}, {}, {"back", "+", "back"}, nullptr},
    // The instant edition asks from inside a level too, with the level's whole interface up.
    {"instant_level_enter_yes",
     {"-instant"},
     {"play"},
     {"back", "+", "left", "left", "+"},
     "mi quit_popup:yes"},
    // Settings, Language, French: the restart question's only answer, by Tab and Enter.
    {"language_enter_ok", {}, {"settings", "language"}, {"tab", "+"}, "mi language_changed:ok", true},
};

// The frame one pixel around that button (kept on the canvas).
bool focusOn(const Scene& scene, const std::string& name) {
    const SceneNode frame = scene.first("focus");
    const SceneNode button = scene.button(name);
    if (!frame || !frame.shown || !button) return false;
    return frame.box(0) <= button.box(0) && frame.box(1) <= button.box(1) &&
           frame.box(0) + frame.box(2) >= button.box(0) + button.box(2) &&
           frame.box(1) + frame.box(3) >= button.box(1) + button.box(3) && frame.box(2) <= button.box(2) + 3;
}

void playKeys(GameRun& run, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (key == "+")
            run.wait(0.5);
        else
            run.key(key);
    }
}

class GameQuitRun : public ::testing::TestWithParam<QuitCase> {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }
    TempDir dir;
    std::string _data;
};

TEST_P(GameQuitRun, EndsCleanlyAndKeepsTheRunOnDisk) {
    const QuitCase& c = GetParam();
    GameRun run(_data, dir.file(c.name));
    run.setLanguage("en");
    run.setExtraArgs(c.args);
    // The instant edition takes longer to load.
    run.wait(4);
    for (const std::string& button : c.buttons) {
        ASSERT_TRUE(run.tapButton(run.look(), button));
        run.wait(1);
    }
    if (c.restarts) {
        const Scene languages = run.look();
        const std::vector<SceneNode> french = languages.all([](const SceneNode& n) {
            return n.shown && n.isButton() && n.path.find("lang_menu_right1") != std::string::npos;
        });
        ASSERT_EQ(french.size(), 1u);
        run.press(french.front().centre());
        run.wait(1);
    }
    playKeys(run, c.keys);
    if (c.answer) {
        const Scene asked = run.look();
        ASSERT_TRUE(focusOn(asked, c.answer)) << "the frame is not on " << c.answer;
        run.key("enter");
    }
    run.wait(3);
    run.keepScene("after_quit");
    const ProcessResult quit = run.run();
    ASSERT_EQ(quit.exitCode, 0) << quit.err;
    const bool wentOn = std::filesystem::exists(dir.file(c.name) + "/snapshots/after_quit.json");
    EXPECT_EQ(wentOn, c.restarts) << (c.restarts ? "the game did not start again" : "the game went on");

    const Json::Value saved = run.saveRecord();
    EXPECT_EQ(saved["NbRuns"].asInt(), c.restarts ? 2 : 1);
    EXPECT_GE(saved["PlayTime"].asDouble(), 2.0) << "the run's play time was not saved on the way out";
    if (c.restarts) {
        EXPECT_EQ(saved["Language"].asInt(), 2) << "French";
        const Scene after = run.snapshot("after_quit");
        EXPECT_EQ(after.first("play_node").shownTexts(), "JOUER");
    }
}

// The frame starts on the question's safe answer: Enter pressed at once keeps the game.
TEST_F(GameQuitRun, TheQuitQuestionStartsOnNo) {
    for (const char* language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        GameRun run(_data, dir.file(std::string("no_") + language));
        run.setLanguage(language);
        run.wait(2);
        playKeys(run, {"back", "+", "tab", "+"});
        const Scene asked = run.look();
        ASSERT_TRUE(focusOn(asked, "mi quit_popup:no")) << "the frame is not on No";
        run.key("enter");
        run.wait(1);
        const Scene after = run.look();
        EXPECT_TRUE(after.button("play")) << "the main menu is back";
        EXPECT_FALSE(after.first("mi quit_popup:no")) << "the question closed";
    }
}

INSTANTIATE_TEST_SUITE_P(Questions, GameQuitRun, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<QuitCase>& param) { return param.param.name; });

} // namespace
} // namespace e2e

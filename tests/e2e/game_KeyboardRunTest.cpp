// The four lessons and the next two levels of the first pack played with the keyboard alone, from a
// fresh save: the focus frame, Enter and Space, the mutation and letter keys, the cursor keys and the
// wheel, Tab in a popup. The scene dumps show where the frame stands; the save shows the wins.
#include "game_GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace e2e {
namespace {

// One level as a keyboard player solves it: the keys of each step, then the strand it ends with.
struct KeyboardLevel {
    const char* name;
    const char* start;
    std::vector<std::string> keys;
    const char* solved;
};

// "wheel:N" turns the mouse wheel; "+" runs two frames, for a screen to settle between keys.
const KeyboardLevel LEVELS[] = {
    // A C into the gap after the second letter: the mutation by its letter, the cursor by Down,
    // Enter on the valid button the focus moved to, the letter by its key.
    {"lesson1", "GATA", {"i", "down", "down", "+", "enter", "+", "c"}, "GACTA"},
    // The third letter goes: the mutation by its number, the cursor by the wheel.
    {"lesson2", "ACGTA", {"2", "+", "wheel:-2", "+", "enter"}, "ACTA"},
    // The G becomes an A.
    {"lesson3", "TCGT", {"s", "down", "down", "+", "enter", "+", "a"}, "TCAT"},
    // Up wraps to the end, then one back; Space presses like Enter.
    {"lesson4", "CATGAC", {"v", "up", "up", "+", "space"}, "CATAGC"},
    // No lesson: the focus starts on the first mutation, Enter takes it, the letters by the arrows.
    {"level5", "ACGT", {"enter", "+", "up", "enter", "+", "right", "right", "+", "enter"}, "ACGTA"},
    // The first letter goes, at the place the cursor starts on.
    {"level6", "TGCA", {"d", "+", "enter"}, "GCA"},
};

// The frame stands one pixel outside the button's drawn box, kept on the canvas.
::testing::AssertionResult focusOn(const Scene& scene, const std::string& name) {
    const SceneNode frame = scene.first("focus");
    if (!frame || !frame.shown) return ::testing::AssertionFailure() << "no focus frame shown";
    std::string why;
    const SceneNode button = scene.button(name, &why);
    if (!button) return ::testing::AssertionFailure() << "no button " << name << ": " << why;
    // The dump has positions as the game keeps them; the canvas draws them at whole pixels.
    const double x = std::floor(button.box(0)), y = std::floor(button.box(1));
    const double x0 = std::max(0.0, x - 1), y0 = std::max(0.0, y - 1);
    const double x1 = std::min(128.0, x + button.box(2) + 1), y1 = std::min(192.0, y + button.box(3) + 1);
    if (frame.box(0) != x0 || frame.box(1) != y0 || frame.box(2) != x1 - x0 || frame.box(3) != y1 - y0)
        return ::testing::AssertionFailure()
               << "frame at [" << frame.box(0) << ", " << frame.box(1) << ", " << frame.box(2) << ", "
               << frame.box(3) << "], " << name << " at [" << button.box(0) << ", " << button.box(1) << ", "
               << button.box(2) << ", " << button.box(3) << "]";
    return ::testing::AssertionSuccess();
}

std::string strand(const Scene& scene, const char* name) {
    const SceneNode node = scene.first(name);
    return node ? node.shownTexts() : "(no " + std::string(name) + ")";
}

// Plays a key list of the table above.
void playKeys(GameRun& game, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (key == "+")
            game.frames(2);
        else if (key.rfind("wheel:", 0) == 0)
            game.wheel(std::stoi(key.substr(6)));
        else
            game.key(key);
    }
}

// The one step of a move on screen: 2 the mutations, 3 the cursor, 4 the letters; 0 for none.
int step(const Scene& scene) {
    // The chosen mutation also heads the later steps, shown pressed: only the menu of choices counts.
    const bool mutations =
        !scene
             .all([](const SceneNode& n) {
                 return n.isButton() && n.onCanvas() && n.path.find("choose mutation/") != std::string::npos;
             })
             .empty();
    const bool cursor = scene.button("down").operator bool();
    const bool letters = !scene
                              .all([](const SceneNode& n) {
                                  return n.isButton() && n.onCanvas() && n.name().rfind("actg_", 0) == 0;
                              })
                              .empty();
    if (mutations + cursor + letters != 1) return 0;
    return mutations ? 2 : cursor ? 3 : 4;
}

class GameKeyboardRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    TempDir dir;
    std::string _data;
};

TEST_F(GameKeyboardRun, LessonsAndTwoLevelsWithoutTheMouse) {
    GameRun game(_data, dir.file("keys"));
    game.wait(2);
    game.keepScene("menu");
    // The first key shows the frame where Enter would press, without moving it.
    game.key("down");
    game.frames(2);
    game.keepScene("menu_key");
    // Held, the focused button looks pressed; released, it acts as a tap would.
    game.keyDown("enter");
    game.frames(3);
    game.keepScene("play_held");
    game.keyUp("enter");
    game.wait(1);

    for (const KeyboardLevel& level : LEVELS) {
        game.keepScene(std::string(level.name) + "_start");
        playKeys(game, level.keys);
        // The win popup opens by itself after the celebration; the frame goes to its first answer.
        game.wait(3);
        game.keepScene(std::string(level.name) + "_won");
        if (&level != &LEVELS[std::size(LEVELS) - 1]) {
            game.key("enter");
            game.wait(1);
        }
    }
    // Tab goes on to the popup's next answer: back to the menu, the level selection.
    game.key("tab");
    game.frames(2);
    game.keepScene("tab");
    game.key("enter");
    game.wait(1);
    game.keepScene("selection");
    // A touch on an empty part of the canvas: the frame is for keyboard players only.
    game.tap({64, 3});
    game.frames(2);
    game.keepScene("touched");

    ProcessResult r = game.run();
    ASSERT_EQ(r.exitCode, 0) << r.err;

    EXPECT_FALSE(game.snapshot("menu").first("focus").shown) << "no frame before a key";
    EXPECT_TRUE(focusOn(game.snapshot("menu_key"), "play"));
    const Scene held = game.snapshot("play_held");
    EXPECT_TRUE(focusOn(held, "play"));
    EXPECT_TRUE(held.button("play").pressedLook()) << "Enter held shows the button pressed";
    EXPECT_TRUE(held.shows("menu_helix")) << "the press acts only on release";

    for (const KeyboardLevel& level : LEVELS) {
        SCOPED_TRACE(level.name);
        const Scene start = game.snapshot(std::string(level.name) + "_start");
        EXPECT_EQ(strand(start, "player_dna"), level.start) << "the levels are not the ones this test plays";
        const Scene won = game.snapshot(std::string(level.name) + "_won");
        EXPECT_EQ(strand(won, "player_dna"), level.solved);
        EXPECT_EQ(strand(won, "target_dna"), level.solved);
        ASSERT_TRUE(won.shows("eol_add_node")) << "no win popup";
        EXPECT_TRUE(focusOn(won, "next"));
    }
    // Each level starts with the focus on its first mutation, over the lesson's one button too.
    EXPECT_TRUE(focusOn(game.snapshot("lesson1_start"), "mut_ins"));
    EXPECT_TRUE(focusOn(game.snapshot("level5_start"), "mut_ins"));
    EXPECT_TRUE(focusOn(game.snapshot("tab"), "backtomenu"));

    // Back on the level selection the frame waits on the first level still to solve.
    const Scene selection = game.snapshot("selection");
    ASSERT_TRUE(selection.first("level_select").shown);
    const SceneNode seventh = selection.levelButton(0, 6);
    ASSERT_TRUE(seventh);
    const SceneNode frame = selection.first("focus");
    ASSERT_TRUE(frame.shown);
    EXPECT_EQ(frame.box(0), seventh.box(0) - 1);
    EXPECT_EQ(frame.box(1), seventh.box(1) - 1);
    EXPECT_FALSE(game.snapshot("touched").first("focus").shown);

    const Json::Value save = game.saveRecord();
    const Json::Value& completed = save["game_play_data"]["PackSaves"][0]["Completed"];
    ASSERT_TRUE(completed.isArray() && completed.size() >= 7);
    for (Json::ArrayIndex level = 0; level < 6; ++level)
        EXPECT_TRUE(completed[level].asBool()) << "level " << level;
    EXPECT_FALSE(completed[6].asBool());
}

// Each key means something in one step only, and nothing under a popup; a letter the step does not
// offer, or a mutation the level has none of, is refused as its button would be.
TEST_F(GameKeyboardRun, KeysActOnlyInTheirOwnStep) {
    GameRun game(_data, dir.file("steps"));
    game.wait(2);
    game.key("enter");
    game.wait(1);
    // The third lesson's substitution offers T, C and A at the taught G: G is refused.
    for (size_t i = 0; i < 3; ++i) {
        if (i == 2) {
            playKeys(game, {"s", "down", "down", "+", "enter"});
            game.wait(0.5);
            game.keepScene("sub_letters");
            game.key("g");
            game.frames(2);
            game.keepScene("sub_g");
            game.key("a");
        } else {
            playKeys(game, LEVELS[i].keys);
        }
        game.wait(3);
        game.key("enter");
        game.wait(1);
    }
    playKeys(game, LEVELS[3].keys);
    game.wait(3);
    game.key("enter");
    game.wait(1);

    // The fifth level: two insertions and nothing else.
    game.key("t"); // a letter while choosing a mutation
    game.key("3"); // a substitution: none allowed
    game.frames(2);
    game.keepScene("mutations");
    game.key("i");
    game.frames(2);
    game.key("d"); // a mutation while choosing the place
    game.key("c");
    game.frames(2);
    game.keepScene("cursor");
    game.key("enter");
    game.wait(0.5);
    game.key("i"); // a mutation while choosing the letter
    game.key("down");
    game.frames(2);
    game.keepScene("letters");
    game.key("back");
    game.wait(0.5);
    game.key("back");
    game.wait(0.5);
    game.keepScene("back_twice");
    game.key("back");
    game.wait(1);
    game.key("i"); // under the pause popup
    game.key("t");
    game.frames(2);
    game.keepScene("paused");
    game.key("enter"); // its first answer: resume
    game.wait(1);
    game.keepScene("resumed");

    ProcessResult r = game.run();
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const Scene subLetters = game.snapshot("sub_letters");
    EXPECT_EQ(step(subLetters), 4);
    EXPECT_FALSE(subLetters.button("actg_G")) << "a substitution leaves out the letter in place";
    const Scene subG = game.snapshot("sub_g");
    EXPECT_EQ(step(subG), 4) << "G is refused: the letter step stays";
    EXPECT_EQ(strand(subG, "player_dna"), "TCGT");

    const Scene mutations = game.snapshot("mutations");
    EXPECT_EQ(step(mutations), 2);
    EXPECT_EQ(strand(mutations, "player_dna"), "ACGT");
    EXPECT_TRUE(mutations.first("tooltip").onCanvas()) << "3 asks for a substitution, as its button would";
    EXPECT_EQ(step(game.snapshot("cursor")), 3);
    const Scene letters = game.snapshot("letters");
    EXPECT_EQ(step(letters), 4);
    EXPECT_TRUE(focusOn(letters, "actg_T")) << "no button below the letters: the frame stays";
    EXPECT_EQ(step(game.snapshot("back_twice")), 2);
    const Scene paused = game.snapshot("paused");
    EXPECT_TRUE(paused.button("resume"));
    EXPECT_TRUE(focusOn(paused, "resume"));
    EXPECT_FALSE(paused.button("down")) << "keys under a popup leave the level alone";
    const Scene resumed = game.snapshot("resumed");
    EXPECT_FALSE(resumed.button("resume"));
    EXPECT_EQ(step(resumed), 2);
    EXPECT_EQ(strand(resumed, "player_dna"), "ACGT");
}

} // namespace
} // namespace e2e

// The in-game interface as a player meets it, headless from the real data, in English and in
// French: where each step's instruction stands, how the level selection's pages settle, what a
// used-up mutation says, what a press looks like, when the win popup comes, and how one screen
// gives way to the next.
#include "game_GameRun.h"

#include "engine/render/Image.h"
#include "game_OnlineSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr double W = 128, H = 192;
// The language codes of the save's "Language".
constexpr int ENGLISH = 0, FRENCH = 2;

struct Language {
    const char* name;
    int code;
};
const Language LANGUAGES[] = {{"en", ENGLISH}, {"fr", FRENCH}};

// Where a player taps: the play button of the main menu, and level 5 of the first pack (ACGT into
// ACGTA, two insertions and nothing else) on the level selection.
constexpr Point PLAY{84, 130};

bool overlaps(const SceneNode& a, const SceneNode& b) {
    return a.box(0) < b.box(0) + b.box(2) && b.box(0) < a.box(0) + a.box(2) &&
           a.box(1) < b.box(1) + b.box(3) && b.box(1) < a.box(1) + a.box(3);
}

// The instruction labels, by their key (the label's tag).
std::vector<SceneNode> instructions(const Scene& scene) {
    return scene.all([](const SceneNode& n) { return n.name() == "instruction" && n.hasBox(); });
}

std::vector<int> shownInstructionKeys(const Scene& scene) {
    std::vector<int> keys;
    for (const SceneNode& n : instructions(scene))
        if (n.onCanvas()) keys.push_back(n.tag());
    if (scene.first("tuto").onCanvas()) keys.push_back(scene.first("tuto").tag());
    return keys;
}

class GameInterfaceRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    // A save directory where the first `firstPack` levels of the first pack and the first
    // `secondPack` of the second are completed, in that language, with that Animations setting.
    std::string seed(const std::string& name, int firstPack, int secondPack, int language,
                     int animations = 0) {
        Json::Value record;
        record["Language"] = language;
        record["Animations"] = animations;
        record["NbRuns"] = 1;
        Json::Value packs(Json::arrayValue);
        for (auto [pack, completed] : {std::pair{"1", firstPack}, std::pair{"2", secondPack}}) {
            Json::Value save;
            save["Name"] = pack;
            for (int i = 0; i < 20; ++i)
                save["Completed"].append(i < completed);
            packs.append(save);
        }
        record["game_play_data"]["PackSaves"] = packs;
        const std::string dir = _dir.file("seed_" + name);
        std::filesystem::create_directories(dir);
        const std::string json = dir + ".json";
        std::ofstream(json) << Json::writeString(Json::StreamWriterBuilder(), record);
        EXPECT_TRUE(online::runTool("save-write " + json + " " + dir + "/qrn.sav", "/dev/null"));
        return dir;
    }

    // From the main menu of a save past the lessons into level 5 of the first pack.
    static void openFifthLevel(GameRun& game) {
        game.wait(2);
        game.press(PLAY);
        game.wait(1);
    }

    TempDir _dir;
    std::string _data;
};

TEST_F(GameInterfaceRun, EveryInstructionIsCentredWithinTheMarginsAndShowsAlone) {
    std::vector<std::string> texts[2];
    for (const Language& language : LANGUAGES) {
        SCOPED_TRACE(language.name);
        GameRun game(_data, _dir.file(std::string("instructions_") + language.name),
                     seed(std::string("four_") + language.name, 4, 0, language.code));
        openFifthLevel(game);
        const Scene selection = game.look();
        ASSERT_TRUE(game.tapLevel(selection, 0, 4));
        game.wait(1);
        game.keepScene("mutation");
        const Scene level = game.look();
        ASSERT_TRUE(game.tapButton(level, "mut_ins"));
        game.wait(1);
        game.keepScene("position");
        ASSERT_TRUE(game.tapHiddenButton(level, "valid"));
        game.wait(1);
        game.keepScene("letter");
        ASSERT_EQ(game.run().exitCode, 0);

        // Every instruction, shown or not, rests centred with 2 pixels or more to either edge.
        const std::vector<SceneNode> labels = instructions(level);
        ASSERT_EQ(labels.size(), 6u) << "one label per instruction";
        for (const SceneNode& label : labels) {
            SCOPED_TRACE(label.text());
            const double left = label.box(0), right = W - label.box(0) - label.box(2);
            EXPECT_GE(left, 2);
            EXPECT_GE(right, 2);
            EXPECT_LE(std::fabs(left - right), 1) << "off-centre";
            texts[language.code == FRENCH].push_back(label.text());
        }
        // Each step shows its own and no other, on the canvas and clear of the chosen mutation.
        struct Step {
            const char* snapshot;
            int key;
        };
        for (const Step& step : {Step{"mutation", 10}, Step{"position", 0}, Step{"letter", 11}}) {
            const Scene scene = game.snapshot(step.snapshot);
            EXPECT_EQ(shownInstructionKeys(scene), std::vector<int>{step.key}) << step.snapshot;
            const SceneNode header = scene.first("mut_ins", "mutation header");
            for (const SceneNode& label : instructions(scene)) {
                if (!label.onCanvas() || !header.onCanvas()) continue;
                EXPECT_FALSE(overlaps(label, header)) << step.snapshot << ": " << label.text();
            }
        }
    }
    EXPECT_NE(texts[0], texts[1]) << "the French run shows English texts";
}

TEST_F(GameInterfaceRun, TheLessonTextIsCentredWithinTheMarginsAtEachStep) {
    std::string first[2];
    for (const Language& language : LANGUAGES) {
        SCOPED_TRACE(language.name);
        GameRun game(_data, _dir.file(std::string("lesson_") + language.name),
                     seed(std::string("lesson_") + language.name, 0, 0, language.code));
        game.wait(2);
        game.press(PLAY);
        game.wait(1);
        game.keepScene("mutation");
        const Scene lesson = game.look();
        ASSERT_TRUE(game.tapButton(lesson, "mut_ins"));
        game.wait(1);
        game.keepScene("position");
        ASSERT_EQ(game.run().exitCode, 0);
        for (const char* step : {"mutation", "position"}) {
            SCOPED_TRACE(step);
            const Scene scene = game.snapshot(step);
            EXPECT_EQ(shownInstructionKeys(scene), std::vector<int>{12}) << "the lesson text shows alone";
            const SceneNode text = scene.first("tuto");
            ASSERT_TRUE(text.onCanvas());
            const double left = text.box(0), right = W - text.box(0) - text.box(2);
            EXPECT_GE(left, 2);
            EXPECT_GE(right, 2);
            EXPECT_LE(std::fabs(left - right), 1) << text.text();
            if (std::string(step) == "mutation") first[language.code == FRENCH] = text.text();
        }
    }
    EXPECT_NE(first[0], first[1]);
}

TEST_F(GameInterfaceRun, ASettledPageOfTheLevelSelectionShowsOnlyItsOwnPack) {
    struct Case {
        const char* name;
        int firstPack, secondPack;
        bool nextOpen;
        int language;
    };
    // The swipe of the report: from the first pack to the second, locked or open.
    for (const Case& c : {Case{"locked", 4, 0, false, ENGLISH}, Case{"open", 14, 0, true, ENGLISH},
                          Case{"open_fr", 14, 0, true, FRENCH}}) {
        SCOPED_TRACE(c.name);
        GameRun game(_data, _dir.file(std::string("pages_") + c.name),
                     seed(std::string("pages_") + c.name, c.firstPack, c.secondPack, c.language));
        game.wait(2);
        game.tap(PLAY);
        game.wait(1.5);
        game.keepScene("first");
        game.setScript(game.script() + "drag 100 120 20 120 0.3\n");
        game.wait(4);
        game.keepScene("second");
        ASSERT_EQ(game.run().exitCode, 0);

        for (int page = 0; page < 2; ++page) {
            const Scene scene = game.snapshot(page == 0 ? "first" : "second");
            SCOPED_TRACE(page);
            // Buttons show whole or not at all, and all of the page in view.
            const std::vector<SceneNode> buttons = scene.all([](const SceneNode& n) {
                return n.isButton() && n.shown && n.path.find("pack_levels") != std::string::npos;
            });
            int onPage = 0;
            for (const SceneNode& b : buttons) {
                const bool inside = b.box(0) >= 0 && b.box(0) + b.box(2) <= W;
                const bool outside = b.box(0) + b.box(2) <= 0 || b.box(0) >= W;
                EXPECT_TRUE(inside || outside) << b.path << " sticks in at x " << b.box(0);
                if (!inside) continue;
                EXPECT_NE(b.path.find("pack_levels" + std::to_string(page) + "/"), std::string::npos)
                    << b.path;
                ++onPage;
            }
            const bool open = page == 0 || c.nextOpen;
            EXPECT_EQ(onPage > 0, open);
            if (!open) continue;
            // The page opens with its own heading, clear of the header bar above and of its first
            // row below; the one-digit numbers are centred on their buttons.
            const std::string packNode = "pack_levels" + std::to_string(page);
            const SceneNode first = scene.levelButton(page, 0);
            ASSERT_TRUE(first.onCanvas());
            const std::vector<SceneNode> headings = scene.all([&](const SceneNode& n) {
                return n.type() == "kvLabel" && n.onCanvas() && n.path.size() > packNode.size() &&
                       n.path.compare(n.path.size() - packNode.size() - 1, packNode.size(), packNode) == 0;
            });
            ASSERT_FALSE(headings.empty()) << "no difficulty heading on the page";
            const SceneNode top =
                *std::max_element(headings.begin(), headings.end(),
                                  [](const SceneNode& a, const SceneNode& b) { return a.box(1) < b.box(1); });
            EXPECT_GE(top.box(1), first.box(1) + first.box(3) + 1) << "the heading touches the first row";
            EXPECT_LT(top.box(1) + top.box(3), H - 20) << "the heading runs into the header bar";
            for (int level = 0; level < 9; ++level) {
                const SceneNode button = scene.levelButton(page, level);
                if (!button.onCanvas()) continue;
                // The number label inside the button's number node.
                const Json::Value* number = nullptr;
                for (const Json::Value& part : button.value()["children"])
                    if (part["name"].asString() == "inside btn")
                        for (const Json::Value& label : part["children"])
                            if (label["name"].asString() == "number") number = &label;
                ASSERT_NE(number, nullptr) << "level " << level + 1;
                const double x = (*number)["box"][0].asDouble(), width = (*number)["box"][2].asDouble();
                const double left = x - button.box(0);
                const double right = button.box(0) + button.box(2) - x - width;
                // A completed level's pressed look moves the number a pixel right.
                const double shift = button.pressedLook() ? 2 : 0;
                EXPECT_LE(std::fabs(left - right - shift), 1) << "level " << level + 1 << " off-centre";
            }
        }
        // The lock text of the page in view shows when the pack is locked.
        const Scene second = game.snapshot("second");
        const std::vector<SceneNode> locks = second.all([](const SceneNode& n) {
            return n.type() == "kvLabel" && n.onCanvas() && n.path.find("/levels_h/") != std::string::npos &&
                   n.path.find("pack_levels") == std::string::npos;
        });
        EXPECT_EQ(locks.size(), c.nextOpen ? 0u : 1u);
    }
}

TEST_F(GameInterfaceRun, AUsedUpMutationSaysSoOverItsOwnButtonUntilTheStepChanges) {
    std::string said[2];
    for (const Language& language : LANGUAGES) {
        SCOPED_TRACE(language.name);
        GameRun game(_data, _dir.file(std::string("tooltip_") + language.name),
                     seed(std::string("tip_") + language.name, 4, 0, language.code));
        openFifthLevel(game);
        const Scene selection = game.look();
        ASSERT_TRUE(game.tapLevel(selection, 0, 4));
        game.wait(1);
        const Scene level = game.look();
        ASSERT_TRUE(game.tapButton(level, "mut_del"));
        game.frames(2);
        game.keepScene("refused");
        ASSERT_TRUE(game.tapButton(level, "mut_ins"));
        game.frames(2);
        game.keepScene("chosen");
        ASSERT_EQ(game.run().exitCode, 0);

        const Scene refused = game.snapshot("refused");
        const SceneNode tooltip = refused.first("tooltip");
        ASSERT_TRUE(tooltip.onCanvas());
        said[language.code == FRENCH] = refused.first("text", "tooltip").text();
        EXPECT_FALSE(said[language.code == FRENCH].empty());
        EXPECT_EQ(said[language.code == FRENCH].find_first_of("0123456789"), std::string::npos)
            << "a bare count: " << said[language.code == FRENCH];
        // It stands under the column of choices and covers none of them.
        for (const char* button : {"mut_ins", "mut_del", "mut_sub", "mut_inv"}) {
            const SceneNode choice = refused.button(button);
            ASSERT_TRUE(choice) << button;
            EXPECT_FALSE(overlaps(tooltip, choice)) << "covers " << button;
            EXPECT_LT(tooltip.box(1), choice.box(1)) << "above " << button;
        }
        // Choosing another mutation moves on to its position, and the tooltip goes with the step.
        const Scene chosen = game.snapshot("chosen");
        EXPECT_TRUE(chosen.first("mut_ins", "mutation header").shown);
        EXPECT_FALSE(chosen.first("tooltip").onCanvas()) << "the tooltip stays on the next step";
    }
    EXPECT_NE(said[0], said[1]);
}

TEST_F(GameInterfaceRun, ButtonsSinkWhilePressedAndThePlayTriangleBlinks) {
    GameRun game(_data, _dir.file("press"), seed("press", 4, 0, ENGLISH));
    game.wait(2);
    for (int i = 0; i < 8; ++i) {
        game.keepScene("menu" + std::to_string(i));
        game.frames(6);
    }
    game.setScript(game.script() + "down 84 130\nframes 3\n");
    game.keepScene("play_pressed");
    game.setScript(game.script() + "up\n");
    game.wait(1);
    const Scene selection = game.look();
    ASSERT_TRUE(game.tapLevel(selection, 0, 4));
    game.wait(1);
    game.keepScene("level");
    const Scene level = game.look();
    const SceneNode ins = level.button("mut_ins");
    const SceneNode help = level.button("help");
    ASSERT_TRUE(ins && help);
    game.setScript(game.script() + "down " + std::to_string(ins.centre().x) + " " +
                   std::to_string(ins.centre().y) + "\nframes 3\n");
    game.keepScene("mutation_pressed");
    game.setScript(game.script() + "move 0 0\nframes 2\nup\ndown " + std::to_string(help.centre().x) + " " +
                   std::to_string(help.centre().y) + "\nframes 3\n");
    game.keepScene("help_pressed");
    game.setScript(game.script() + "move 0 0\nframes 2\nup\n");
    ASSERT_TRUE(game.tapButton(level, "mut_ins"));
    game.wait(0.6);
    game.keepScene("position");
    // Held, then slid off so that the cursor stays.
    const Scene position = game.look();
    const SceneNode up = position.button("up");
    ASSERT_TRUE(up);
    game.setScript(game.script() + "down " + std::to_string(up.centre().x) + " " +
                   std::to_string(up.centre().y) + "\nframes 3\n");
    game.keepScene("up_pressed");
    game.setScript(game.script() + "move 127 100\nframes 2\nup\n");
    ASSERT_TRUE(game.tapHiddenButton(level, "valid"));
    game.wait(0.6);
    game.keepScene("letters");
    const Scene letters = game.look();
    const SceneNode a = letters.button("actg_A");
    ASSERT_TRUE(a);
    game.setScript(game.script() + "down " + std::to_string(a.centre().x) + " " +
                   std::to_string(a.centre().y) + "\nframes 3\n");
    game.keepScene("letter_pressed");
    ASSERT_EQ(game.run().exitCode, 0);

    // Rest and pressed places of the content of each kind of button: one pixel right and down.
    struct Case {
        const char* rest;
        const char* pressed;
        const char* content;
        const char* under;
    };
    for (const Case& c :
         {Case{"menu0", "play_pressed", "play_node", "play"},
          Case{"level", "mutation_pressed", "inner", "mut_ins"},
          Case{"level", "help_pressed", "icon", "help"}, Case{"position", "up_pressed", "icon", "up"},
          Case{"letters", "letter_pressed", "inner", "actg_A"}}) {
        SCOPED_TRACE(c.under);
        const Scene restScene = game.snapshot(c.rest), pressedScene = game.snapshot(c.pressed);
        const SceneNode rest = restScene.first(c.content, c.under);
        const SceneNode pressed = pressedScene.first(c.content, c.under);
        ASSERT_TRUE(rest.hasBox() && pressed.hasBox());
        EXPECT_EQ(pressed.box(0) - rest.box(0), 1);
        EXPECT_EQ(pressed.box(1) - rest.box(1), -1);
    }
    // The letter has its rim: eight copies behind it.
    const Scene lettersScene = game.snapshot("letters");
    const SceneNode rim = lettersScene.first("outline", "actg_A");
    ASSERT_TRUE(rim);
    EXPECT_EQ(rim.value()["children"].size(), 8u);
    // Over a second of the menu the triangle is seen both on and off.
    bool on = false, off = false;
    for (int i = 0; i < 8; ++i) {
        const Scene menu = game.snapshot("menu" + std::to_string(i));
        (menu.first("icon", "play_node").shown ? on : off) = true;
    }
    EXPECT_TRUE(on && off) << "the play triangle does not blink";
}

TEST_F(GameInterfaceRun, MutationButtonsFollowTheAnimationsSetting) {
    struct Case {
        int animations;
        bool moving;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.animations);
        GameRun game(_data, _dir.file("anim" + std::to_string(c.animations)),
                     seed("anim" + std::to_string(c.animations), 4, 0, ENGLISH, c.animations));
        openFifthLevel(game);
        const Scene selection = game.look();
        ASSERT_TRUE(game.tapLevel(selection, 0, 4));
        game.wait(1.5);
        const Scene level = game.look();
        for (const char* button : {"mut_ins", "mut_del", "mut_sub", "mut_inv"}) {
            SCOPED_TRACE(button);
            EXPECT_EQ(level.first("anim", button).shown, c.moving);
            EXPECT_EQ(level.first("no_anim", button).shown, !c.moving);
        }
        if (c.animations != 0) continue;
        // Switched off from the pause popup (all, interface only, none), the buttons on screen
        // show their still frames within a second.
        ASSERT_TRUE(game.tapButton(level, "menu"));
        game.wait(0.6);
        const Scene pause = game.look();
        for (int tap = 0; tap < 2; ++tap) {
            ASSERT_TRUE(game.pressAsBefore(pause, "animations"));
            game.wait(0.2);
        }
        ASSERT_TRUE(game.pressAsBefore(pause, "resume"));
        game.wait(1.1);
        game.keepScene("still");
        ASSERT_EQ(game.run().exitCode, 0);
        EXPECT_TRUE(game.checkPressesAsBefore());
        const Scene still = game.snapshot("still");
        EXPECT_EQ(game.saveRecord()["Animations"].asInt(), 2);
        for (const char* button : {"mut_ins", "mut_del", "mut_sub", "mut_inv"}) {
            SCOPED_TRACE(button);
            EXPECT_FALSE(still.first("anim", button).shown);
            EXPECT_TRUE(still.first("no_anim", button).shown);
        }
    }
}

TEST_F(GameInterfaceRun, AWinningTapWithinOneFrameLeavesTheCelebrationItsTime) {
    // Level 5 won with a quick tap on the letter, the way a touchpad taps: down and up in one frame.
    GameRun game(_data, _dir.file("win"), seed("win", 4, 0, ENGLISH));
    openFifthLevel(game);
    const Scene selection = game.look();
    ASSERT_TRUE(game.tapLevel(selection, 0, 4));
    game.wait(1);
    const Scene level = game.look();
    ASSERT_TRUE(game.tapButton(level, "mut_ins"));
    game.wait(0.5);
    ASSERT_TRUE(game.tapHiddenButton(level, "up"));
    game.frames(2);
    ASSERT_TRUE(game.tapHiddenButton(level, "valid"));
    game.wait(0.6);
    const Scene letters = game.look();
    const SceneNode a = letters.button("actg_A");
    ASSERT_TRUE(a);
    game.tap(a.centre());
    game.wait(1);
    game.keepScene("celebrating");
    // The letter's arrival, the 2 s of celebration, and the taller popup's way in.
    game.wait(2);
    game.keepScene("after_two_seconds");
    const std::string won = game.script();
    ASSERT_EQ(game.run().exitCode, 0);
    EXPECT_EQ(game.snapshot("celebrating").first("player_dna").shownTexts(), "ACGTA");
    EXPECT_FALSE(game.snapshot("celebrating").shows("eol_add_node"))
        << "the winning tap skipped the celebration";
    EXPECT_TRUE(game.snapshot("after_two_seconds").shows("eol_add_node"));

    // A touch that begins after the win still opens the popup at once.
    GameRun touched(_data, _dir.file("win_touch"), seed("win_touch", 4, 0, ENGLISH));
    touched.setScript(won.substr(0, won.find("scene snapshots/celebrating")));
    touched.setScript(touched.script().substr(0, touched.script().rfind("wait 1\n")));
    touched.wait(0.3);
    touched.tap({64, 96});
    touched.frames(30);
    touched.keepScene("touched");
    ASSERT_EQ(touched.run().exitCode, 0);
    EXPECT_TRUE(touched.snapshot("touched").shows("eol_add_node"));
}

TEST_F(GameInterfaceRun, ANewScreenComesInOnceTheOldOneHasLeft) {
    // Play on a fresh save starts the first lesson: its text waits for the main menu to go.
    GameRun fresh(_data, _dir.file("fresh"));
    fresh.wait(2);
    fresh.press(PLAY);
    fresh.frames(6);
    fresh.keepScene("leaving");
    fresh.wait(0.5);
    fresh.keepScene("lesson");
    ASSERT_EQ(fresh.run().exitCode, 0);
    const Scene leaving = fresh.snapshot("leaving");
    const Scene lesson = fresh.snapshot("lesson");
    EXPECT_FALSE(leaving.first("tuto").onCanvas()) << "the lesson text prints over the leaving menu";
    EXPECT_FALSE(leaving.first("player_dna").shown) << "the strand comes in over the menu's helix";
    EXPECT_FALSE(leaving.button("mut_ins"));
    EXPECT_TRUE(lesson.first("tuto").onCanvas());
    EXPECT_TRUE(lesson.first("player_dna").onCanvas());
    EXPECT_FALSE(lesson.button("play")) << "the play button is still there";
    const SceneNode text = lesson.first("tuto");
    for (const SceneNode& button :
         lesson.all([](const SceneNode& n) { return n.isButton() && n.onCanvas(); }))
        EXPECT_FALSE(overlaps(text, button)) << button.path;

    // The level selection gives way to a level the same way.
    GameRun chosen(_data, _dir.file("chosen"), seed("chosen", 4, 0, ENGLISH));
    openFifthLevel(chosen);
    const Scene selection = chosen.look();
    ASSERT_TRUE(chosen.tapLevel(selection, 0, 4));
    chosen.frames(6);
    chosen.keepScene("leaving");
    chosen.wait(0.5);
    chosen.keepScene("level");
    ASSERT_EQ(chosen.run().exitCode, 0);
    const Scene away = chosen.snapshot("leaving");
    EXPECT_FALSE(away.first("player_dna").shown);
    EXPECT_FALSE(away.first("instruction").onCanvas());
    EXPECT_FALSE(away.button("mut_ins"));
    const Scene arrived = chosen.snapshot("level");
    EXPECT_TRUE(arrived.first("player_dna").onCanvas());
    EXPECT_TRUE(arrived.button("mut_ins"));
    EXPECT_FALSE(arrived.first("level_select").onCanvas());
}

TEST_F(GameInterfaceRun, TheLevelBadgeNamesItsPackInWords) {
    std::string packs[2];
    for (const Language& language : LANGUAGES) {
        SCOPED_TRACE(language.name);
        GameRun game(_data, _dir.file(std::string("badge_") + language.name),
                     seed(std::string("badge_") + language.name, 4, 0, language.code));
        openFifthLevel(game);
        const Scene selection = game.look();
        ASSERT_TRUE(game.tapLevel(selection, 0, 4));
        game.wait(1);
        const Scene level = game.look();
        const SceneNode badge = level.first("level_badge");
        const SceneNode pack = level.first("pack", "level_badge");
        ASSERT_TRUE(badge.onCanvas() && pack.onCanvas());
        EXPECT_EQ(level.first("number", "level_badge").text(), "5");
        packs[language.code == FRENCH] = pack.text();
        EXPECT_GT(pack.text().size(), 2u) << "a bare pack number";
        // On the canvas, left of the level's number, clear of the clock.
        EXPECT_GE(pack.box(0), 0);
        EXPECT_LE(pack.box(0) + pack.box(2), badge.box(0));
        const SceneNode clock = level.first("text", "chrono");
        ASSERT_TRUE(clock.onCanvas());
        EXPECT_FALSE(overlaps(pack, clock));
    }
    EXPECT_NE(packs[0], packs[1]);
}

// Back from the letter choice returns to the place the player had chosen, not to the top: the
// canvas of the position step is the same before and after the trip (helices at rest).
TEST_F(GameInterfaceRun, BackFromTheLetterChoiceKeepsThePosition) {
    constexpr int TOP_BAR = 20;
    GameRun game(_data, _dir.file("keep_position"), seed("keep_position", 4, 0, ENGLISH, 2));
    openFifthLevel(game);
    ASSERT_TRUE(game.tapLevel(game.look(), 0, 4));
    game.wait(1);
    ASSERT_TRUE(game.tapButton(game.look(), "mut_ins"));
    game.wait(0.6);
    for (const char* key : {"down", "down", "down"})
        game.key(key);
    game.wait(0.6);
    game.setScript(game.script() + "shot before.png\n");
    game.key("enter");
    game.wait(0.6);
    const Scene letters = game.look();
    ASSERT_TRUE(letters.button("actg_A")) << "not on the letter choice";
    game.key("back");
    game.wait(0.6);
    game.setScript(game.script() + "shot after.png\n");
    ASSERT_EQ(game.run().exitCode, 0);
    const std::string work = std::filesystem::path(game.saveDir()).parent_path().string();
    engine::Image before, after;
    ASSERT_TRUE(before.initWithFile(work + "/before.png") && after.initWithFile(work + "/after.png"));
    const engine::Surface a = before.takeSurface(), b = after.takeSurface();
    ASSERT_EQ(a.getWidth(), b.getWidth());
    // Below the top bar, whose chronometer runs on (rows count from the bottom).
    int differing = 0;
    for (int y = 0; y < a.getHeight() - TOP_BAR; ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!(a.getPixel(x, y) == b.getPixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << "the cursor moved";
}

// Texts keep a pixel off their button's rims and icons: the mutation buttons' count clears the dark
// foot, each pause row's label stands two pixels after its icon.
TEST_F(GameInterfaceRun, ButtonTextsKeepOffTheRimsAndIcons) {
    for (const Language& language : LANGUAGES) {
        SCOPED_TRACE(language.name);
        GameRun game(_data, _dir.file(std::string("rims_") + language.name),
                     seed(std::string("rims_") + language.name, 4, 0, language.code));
        openFifthLevel(game);
        ASSERT_TRUE(game.tapLevel(game.look(), 0, 4));
        game.wait(1);
        const Scene level = game.look();
        for (const char* mutation : {"mut_ins", "mut_del", "mut_sub", "mut_inv"}) {
            const SceneNode button = level.button(mutation);
            const SceneNode text = level.first("text", mutation);
            ASSERT_TRUE(button && text && text.hasBox()) << mutation;
            // Capitals stand on rows 2-6 of the 8-row line: their foot is 1 row above the box's.
            EXPECT_GE(text.box(1) + 1, button.box(1) + 3) << mutation << ": on the button's foot";
        }
        ASSERT_TRUE(game.tapButton(level, "menu"));
        game.wait(1);
        const Scene paused = game.look();
        for (const char* row :
             {"resume", "retry", "howtoplay", "music", "sound", "animations", "backtomenu"}) {
            const SceneNode icon = paused.first("icon", row), label = paused.first("label", row);
            const SceneNode button = paused.button(row);
            ASSERT_TRUE(icon && label && button) << row;
            EXPECT_GE(label.box(0), icon.box(0) + icon.box(2) + 2) << row << ": the label touches its icon";
            EXPECT_LE(label.box(0) + label.box(2), button.box(0) + button.box(2) - 2)
                << row << ": past the button";
        }
    }
}

// The winning letter arrives in view before the level is won: a few frames after the tap it is on
// the strand, opening out, while the level still waits; a moment later the win has come.
TEST_F(GameInterfaceRun, TheLastLetterArrivesBeforeTheCelebration) {
    // Helices at rest, so that a row's width tells how far it has opened.
    GameRun game(_data, _dir.file("arrival"), seed("arrival", 4, 0, ENGLISH, 2));
    openFifthLevel(game);
    ASSERT_TRUE(game.tapLevel(game.look(), 0, 4));
    game.wait(1);
    const Scene level = game.look();
    ASSERT_TRUE(game.tapButton(level, "mut_ins"));
    game.wait(0.5);
    ASSERT_TRUE(game.tapHiddenButton(level, "up"));
    game.frames(2);
    ASSERT_TRUE(game.tapHiddenButton(level, "valid"));
    game.wait(0.6);
    const Scene letters = game.look();
    const SceneNode a = letters.button("actg_A");
    ASSERT_TRUE(a);
    game.tap(a.centre());
    game.frames(4);
    game.keepScene("arriving");
    game.wait(0.8);
    game.keepScene("won");
    ASSERT_EQ(game.run().exitCode, 0);
    const Scene arriving = game.snapshot("arriving"), won = game.snapshot("won");
    EXPECT_EQ(arriving.first("player_dna").shownTexts(), "ACGTA") << "the letter is not on the strand";
    EXPECT_TRUE(arriving.button("mut_ins")) << "won before the letter arrived";
    // The new row (the last) is still narrower than the same row once settled.
    auto rowWidth = [](const Scene& scene) {
        double lowest = 1e9, width = 0;
        for (const SceneNode& n : scene.all([](const SceneNode& node) {
                 return node.shown && node.hasBox() && node.type() == "Sprite" &&
                        node.path.rfind("player_dna/dnaparent/", 0) == 0 && node.box(3) == 3;
             }))
            if (n.box(1) < lowest) {
                lowest = n.box(1);
                width = n.box(2);
            } else if (n.box(1) == lowest) {
                width += n.box(2);
            }
        return width;
    };
    EXPECT_LT(rowWidth(arriving), rowWidth(won)) << "the letter snapped in";
    EXPECT_FALSE(won.button("mut_ins")) << "no win after the letter arrived";
}

} // namespace
} // namespace e2e

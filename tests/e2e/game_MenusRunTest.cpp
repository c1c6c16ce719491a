// The menus as a new player meets them, in English and in French, from the real game and its data:
// the settings rows (account menu, language selection and its restart question), --lang, How to
// play and its keyboard page, the toggles' icons, the lessons' texts and the statistics.
#include "game_GameRun.h"

#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace {

struct Language {
    const char* code;
    int saveCode; // as the save numbers it
    const char* other;
    int otherSaveCode;
};

const Language LANGUAGES[] = {{"en", 0, "fr", 2}, {"fr", 2, "en", 0}};

std::string describe(const SceneNode& node) {
    if (!node) return "(missing)";
    char box[96];
    std::snprintf(box, sizeof(box), " [%g %g %g %g]", node.box(0), node.box(1), node.box(2), node.box(3));
    return node.path + " \"" + node.text() + "\"" + box;
}

// `inner` lies within `outer`, at least `margin` pixels from its left, right, bottom and top.
::testing::AssertionResult within(const SceneNode& inner, const SceneNode& outer, double margin) {
    if (!inner || !outer || !inner.hasBox() || !outer.hasBox())
        return ::testing::AssertionFailure() << describe(inner) << " in " << describe(outer);
    const bool ok = inner.box(0) >= outer.box(0) + margin &&
                    inner.box(0) + inner.box(2) <= outer.box(0) + outer.box(2) - margin &&
                    inner.box(1) >= outer.box(1) + margin &&
                    inner.box(1) + inner.box(3) <= outer.box(1) + outer.box(3) - margin;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << describe(inner) << " is not " << margin << " px inside " << describe(outer);
}

::testing::AssertionResult onCanvasWithin(const SceneNode& node, double margin) {
    if (!node || !node.hasBox()) return ::testing::AssertionFailure() << describe(node);
    const bool ok = node.box(0) >= margin && node.box(0) + node.box(2) <= 128 - margin &&
                    node.box(1) >= margin && node.box(1) + node.box(3) <= 192 - margin;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(node) << " is not " << margin << " px inside the canvas";
}

bool overlap(const SceneNode& a, const SceneNode& b) {
    return a.box(0) < b.box(0) + b.box(2) && b.box(0) < a.box(0) + a.box(2) &&
           a.box(1) < b.box(1) + b.box(3) && b.box(1) < a.box(1) + a.box(3);
}

// A label's outline is copies of it drawn one pixel around it, under a child named "outline": they
// overlap their own label by design, but not any other text.
std::string outlinedLabel(const SceneNode& n) {
    const size_t at = n.path.find("/outline/");
    return at == std::string::npos ? n.path : n.path.substr(0, at);
}

bool isLabel(const SceneNode& n) {
    return n.type().find("Label") != std::string::npos;
}

// The shown labels with a text inside the popup of that name, outline copies included.
std::vector<SceneNode> popupLabels(const Scene& scene, const std::string& popup) {
    const std::string under = "popup main (" + popup + ")";
    return scene.all([&](const SceneNode& n) {
        return n.shown && isLabel(n) && !n.text().empty() && n.hasBox() && n.box(2) > 0 &&
               n.path.find(under) != std::string::npos;
    });
}

SceneNode popupPanel(const Scene& scene, const std::string& popup) {
    return scene.first("popup small bg", "popup main (" + popup + ")");
}

bool popupShows(const Scene& scene, const std::string& popup) {
    const SceneNode panel = popupPanel(scene, popup);
    return panel && panel.shown;
}

// Every text of the popup keeps `margin` pixels inside its panel, which keeps inside the canvas,
// and no two texts overlap.
void expectTextsLaidOutInPanel(const Scene& scene, const std::string& popup, double margin) {
    SCOPED_TRACE(popup);
    const SceneNode panel = popupPanel(scene, popup);
    ASSERT_TRUE(panel && panel.shown) << "no panel of " << popup;
    EXPECT_TRUE(onCanvasWithin(panel, 0));
    const std::vector<SceneNode> labels = popupLabels(scene, popup);
    EXPECT_FALSE(labels.empty());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(within(labels[i], panel, margin));
        for (size_t j = i + 1; j < labels.size(); ++j) {
            if (outlinedLabel(labels[i]) == outlinedLabel(labels[j])) continue;
            EXPECT_FALSE(overlap(labels[i], labels[j]))
                << describe(labels[i]) << " and " << describe(labels[j]);
        }
    }
}

SceneNode labelOf(const Scene& scene, const std::string& button) {
    const SceneNode b = scene.button(button);
    if (!b) return {};
    const std::vector<SceneNode> labels = scene.all([&](const SceneNode& n) {
        return isLabel(n) && n.shown && n.path.rfind(b.path + "/", 0) == 0 && !n.text().empty();
    });
    return labels.empty() ? SceneNode() : labels.front();
}

std::string workDir(const GameRun& run) {
    return std::filesystem::path(run.saveDir()).parent_path().string();
}

// A save directory holding the record `json`, written by quarn-tool as the game writes saves.
::testing::AssertionResult writeSave(const std::string& json, const std::string& scratch,
                                     const std::string& dir) {
    std::filesystem::create_directories(dir);
    writeFile(scratch, json);
    const std::filesystem::path tool = std::filesystem::path(QUARN_BINARY).parent_path() / "quarn-tool";
    const std::string command = tool.string() + " save-write " + scratch + " " + dir + "/qrn.sav";
    if (std::system(command.c_str()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command;
}

class GameMenusRun : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    // A run on the main menu, in that language, from that save (none: a fresh start).
    GameRun menuRun(const std::string& name, const std::string& language, const std::string& seed = "") {
        GameRun run(_data, dir.file(name), seed);
        run.setLanguage(language);
        run.wait(2);
        return run;
    }

    // The text the main menu's play button shows in a fresh run of that language.
    std::string playText(const std::string& language) {
        GameRun run = menuRun("play_" + language, language);
        return labelOf(run.look(), "play").text();
    }

    TempDir dir;
    std::string _data;
};

const char* const SETTINGS_ROWS[] = {"howtoplay", "music",    "sound", "animations",
                                     "account",   "language", "resume"};

TEST_P(GameMenusRun, SettingsReachTheAccountMenuAndTheLanguageSelection) {
    const Language lang = GetParam();
    GameRun run = menuRun("settings", lang.code);
    ASSERT_TRUE(run.tapButton(run.look(), "settings"));
    run.wait(1);
    const Scene settings = run.look();

    const SceneNode panel = popupPanel(settings, "igm");
    ASSERT_TRUE(panel && panel.shown);
    EXPECT_TRUE(onCanvasWithin(panel, 0));
    double above = 1e9;
    for (const char* name : SETTINGS_ROWS) {
        SCOPED_TRACE(name);
        const SceneNode row = settings.button(name);
        ASSERT_TRUE(row);
        EXPECT_LT(row.box(1), above) << "rows in order, top to bottom";
        above = row.box(1);
        EXPECT_TRUE(within(row, panel, 2));
        const SceneNode label = labelOf(settings, name);
        ASSERT_TRUE(label) << "a row without text";
        EXPECT_TRUE(within(label, row, 1));
    }
    EXPECT_TRUE(settings.all([](const SceneNode& n) { return n.name() == "placeholder"; }).empty())
        << "no invisible row any more";

    // Second tap: the account menu, inside the canvas.
    ASSERT_TRUE(run.tapButton(settings, "account"));
    run.wait(1);
    const Scene account = run.look();
    ASSERT_TRUE(popupShows(account, "caui_popup")) << "the account menu did not open";
    expectTextsLaidOutInPanel(account, "caui_popup", 2);

    // Back closes it; the settings' language row opens the language selection.
    run.setScript(run.script() + "key back\n");
    run.wait(1);
    ASSERT_TRUE(run.pressAsBefore(settings, "language"));
    run.wait(1);
    const Scene languages = run.look();
    ASSERT_TRUE(popupShows(languages, "language_selection")) << "the language selection did not open";
    expectTextsLaidOutInPanel(languages, "language_selection", 2);
    const SceneNode languagePanel = popupPanel(languages, "language_selection");
    const std::vector<SceneNode> choices = languages.all([](const SceneNode& n) {
        return n.shown && n.isButton() && n.path.find("lang_menu_right") != std::string::npos;
    });
    ASSERT_EQ(choices.size(), 2u) << "English and French";
    for (const SceneNode& choice : choices) {
        EXPECT_TRUE(within(choice, languagePanel, 2));
        const std::vector<SceneNode> texts = languages.all(
            [&](const SceneNode& n) { return isLabel(n) && n.path.rfind(choice.path + "/", 0) == 0; });
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(within(texts.front(), choice, 2)) << "the language's name sits on its button";
    }
    EXPECT_FALSE(overlap(choices[0], choices[1]));

    // The other language (English stands in the first column, French in the second): the restart
    // question, and the choice is saved before any answer.
    const std::string column = std::string("lang_menu_right") + (lang.otherSaveCode == 0 ? "0" : "1");
    const SceneNode* pick = nullptr;
    for (const SceneNode& choice : choices)
        if (choice.path.find(column) != std::string::npos) pick = &choice;
    ASSERT_NE(pick, nullptr);
    run.press(pick->centre());
    run.wait(1);
    const Scene restart = run.look();
    ASSERT_TRUE(popupShows(restart, "language_changed")) << "no restart question";
    expectTextsLaidOutInPanel(restart, "language_changed", 2);
    EXPECT_EQ(run.saveRecord()["Language"].asInt(), lang.otherSaveCode);

    // Its OK restarts the game by itself, in the new language, and the script goes on there.
    ASSERT_TRUE(run.tapButton(restart, "mi language_changed:ok"));
    run.wait(3);
    run.keepScene("after_restart");
    const ProcessResult restarted = run.run();
    EXPECT_EQ(restarted.exitCode, 0) << restarted.err;
    const Scene after = run.snapshot("after_restart");
    ASSERT_FALSE(after.empty()) << "the game did not start again: " << restarted.err;
    EXPECT_EQ(labelOf(after, "play").text(), playText(lang.other));
    EXPECT_EQ(run.saveRecord()["NbRuns"].asInt(), 2) << "a second start of the program";
    EXPECT_EQ(run.saveRecord()["Language"].asInt(), lang.otherSaveCode);

    GameRun next(_data, dir.file("next"), run.saveDir());
    next.wait(2);
    EXPECT_EQ(labelOf(next.look(), "play").text(), playText(lang.other));
}

// The pause popup's way out of a level says where it goes, and goes there: the level list.
TEST_P(GameMenusRun, TheWayOutOfALevelSaysItGoesToTheLevelList) {
    const Language lang = GetParam();
    GameRun run = menuRun("way_out", lang.code);
    ASSERT_TRUE(run.tapButton(run.look(), "play"));
    run.wait(1.5);
    ASSERT_TRUE(run.tapButton(run.look(), "menu"));
    run.wait(1);
    const Scene paused = run.look();
    EXPECT_EQ(labelOf(paused, "backtomenu").text(),
              std::string(lang.code) == "fr" ? "Les niveaux" : "Level list");
    ASSERT_TRUE(run.tapButton(paused, "backtomenu"));
    run.wait(1);
    const Scene after = run.look();
    EXPECT_TRUE(after.levelButton(0, 0)) << "not on the level list";
    EXPECT_FALSE(after.button("play")) << "on the main menu";
}

// French sets a narrow no-break space before : ; ! and ?, English none: every text the settings,
// the statistics and a lesson show, the ones the game joins itself ("Reste :", "Anim :") included.
TEST_P(GameMenusRun, PunctuationIsSpacedAsTheLanguageWritesIt) {
    const Language lang = GetParam();
    const bool french = std::string(lang.code) == "fr";
    const std::string narrow = "\u202F";
    std::vector<Scene> scenes;
    for (const char* screen : {"settings", "stats", "play"}) {
        GameRun run = menuRun(std::string("marks_") + screen, lang.code);
        ASSERT_TRUE(run.tapButton(run.look(), screen));
        run.wait(1.5);
        scenes.push_back(run.look());
    }
    int marks = 0;
    for (const Scene& scene : scenes) {
        for (const SceneNode& label :
             scene.all([](const SceneNode& n) { return n.shown && !n.text().empty(); })) {
            const std::string text = label.text();
            for (size_t at = text.find_first_of(":;!?"); at != std::string::npos;
                 at = text.find_first_of(":;!?", at + 1)) {
                // A time ("0:01") is no punctuation.
                if (at == 0 ||
                    (std::isdigit(static_cast<unsigned char>(text[at - 1])) && at + 1 < text.size() &&
                     std::isdigit(static_cast<unsigned char>(text[at + 1]))))
                    continue;
                ++marks;
                const bool spaced =
                    at >= narrow.size() && text.compare(at - narrow.size(), narrow.size(), narrow) == 0;
                if (french)
                    EXPECT_TRUE(spaced) << label.path << ": \"" << text << "\"";
                else
                    EXPECT_TRUE(!spaced && text[at - 1] != ' ') << label.path << ": \"" << text << "\"";
            }
        }
    }
    EXPECT_GT(marks, 2) << "no colon seen";
}

TEST_P(GameMenusRun, AnExplicitLanguageWinsOverTheSavedOneAndIsKept) {
    const Language lang = GetParam();
    // A save in the other language.
    GameRun first = menuRun("first", lang.other);
    ASSERT_EQ(first.run().exitCode, 0);
    ASSERT_EQ(first.saveRecord()["Language"].asInt(), lang.otherSaveCode);

    GameRun asked = menuRun("asked", lang.code, first.saveDir());
    const std::string shown = labelOf(asked.look(), "play").text();
    EXPECT_EQ(shown, playText(lang.code));
    EXPECT_NE(shown, playText(lang.other));
    EXPECT_EQ(asked.saveRecord()["Language"].asInt(), lang.saveCode) << "saved as if picked";

    // Started again without --lang, the choice holds.
    GameRun later(_data, dir.file("later"), asked.saveDir());
    later.wait(2);
    EXPECT_EQ(labelOf(later.look(), "play").text(), shown);
}

TEST_P(GameMenusRun, HowToPlayKeepsEachTextInItsColumnAndTheKeysOnTheirOwnPage) {
    GameRun run = menuRun("howto", GetParam().code);
    ASSERT_TRUE(run.tapButton(run.look(), "settings"));
    run.wait(1);
    ASSERT_TRUE(run.tapButton(run.look(), "howtoplay"));
    run.wait(1);
    const Scene help = run.look();
    ASSERT_TRUE(popupShows(help, "howtoplay"));
    expectTextsLaidOutInPanel(help, "howtoplay", 3);

    const SceneNode intro = help.first("intro", "howtoplay_node");
    ASSERT_TRUE(intro && intro.shown);
    double above = intro.box(1);
    double column = -1;
    for (const char* row : {"help_ins", "help_del", "help_sub", "help_inv"}) {
        SCOPED_TRACE(row);
        const SceneNode picture = help.first("picture", row);
        const SceneNode text = help.first("text", row);
        ASSERT_TRUE(picture && picture.shown && text && text.shown);
        EXPECT_LE(text.box(1) + text.box(3), above) << "the moves in order, below the rules";
        above = std::min(text.box(1), picture.box(1));
        // A wrapped line starts where its first line does, right of the picture.
        EXPECT_GT(text.box(0), picture.box(0) + picture.box(2) / 2);
        EXPECT_GE(text.box(0), picture.box(0) + picture.box(2)) << "clear of the widest picture";
        EXPECT_GT(text.box(0), intro.box(0) + 10) << "an indent of its own";
        if (column < 0) column = text.box(0);
        EXPECT_EQ(text.box(0), column) << "every move's text in the same column";
        EXPECT_GE(picture.box(1) + picture.box(3), text.box(1) + text.box(3) - 4) << "beside its text";
    }

    // The keyboard page, over How to play.
    ASSERT_TRUE(run.tapButton(help, "keys"));
    run.wait(1);
    const Scene keys = run.look();
    ASSERT_TRUE(popupShows(keys, "howtoplay_keys"));
    expectTextsLaidOutInPanel(keys, "howtoplay_keys", 3);
    const std::vector<SceneNode> keyLabels =
        keys.all([](const SceneNode& n) { return n.shown && n.name() == "key"; });
    const std::vector<SceneNode> actions =
        keys.all([](const SceneNode& n) { return n.shown && n.name() == "action"; });
    ASSERT_EQ(keyLabels.size(), actions.size()) << "each key says what it does";
    EXPECT_GE(keyLabels.size(), 7u);
    double keysRight = 0;
    for (const SceneNode& key : keyLabels)
        keysRight = std::max(keysRight, key.box(0) + key.box(2));
    for (const SceneNode& action : actions)
        EXPECT_GE(action.box(0), keysRight + 2) << describe(action) << ": what a key does has its own column";
    // Each action beside its keys: their tops level.
    for (size_t i = 0; i < keyLabels.size(); ++i)
        EXPECT_EQ(keyLabels[i].box(1) + keyLabels[i].box(3), actions[i].box(1) + actions[i].box(3))
            << describe(keyLabels[i]);
}

// The canvas pixels (top row first in the file) of a node's box.
std::vector<uint32_t> pixelsOf(const engine::Image& shot, const SceneNode& node) {
    std::vector<uint32_t> pixels;
    const int x0 = static_cast<int>(std::lround(node.box(0))),
              y0 = static_cast<int>(std::lround(node.box(1)));
    const int w = static_cast<int>(std::lround(node.box(2))), h = static_cast<int>(std::lround(node.box(3)));
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* p =
                shot.getData() + 4 * (static_cast<size_t>(191 - y) * 128 + static_cast<size_t>(x));
            pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return pixels;
}

size_t countRed(const std::vector<uint32_t>& pixels) {
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t c) {
        const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
        return r > 200 && g < 90 && b < 110;
    }));
}

TEST_P(GameMenusRun, EachToggleShowsItsStateInItsIcon) {
    GameRun run = menuRun("toggles", GetParam().code);
    ASSERT_TRUE(run.tapButton(run.look(), "settings"));
    run.wait(1);
    const Scene settings = run.look();
    // The states in order: all on, music off, sound off, then the animations' three settings.
    run.setScript(run.script() + "shot s0.png\n");
    ASSERT_TRUE(run.pressAsBefore(settings, "music"));
    run.setScript(run.script() + "frames 2\nshot s1.png\n");
    ASSERT_TRUE(run.pressAsBefore(settings, "sound"));
    run.setScript(run.script() + "frames 2\nshot s2.png\n");
    ASSERT_TRUE(run.pressAsBefore(settings, "animations"));
    run.setScript(run.script() + "frames 2\nshot s3.png\n");
    ASSERT_TRUE(run.pressAsBefore(settings, "animations"));
    run.setScript(run.script() + "frames 2\nshot s4.png\n");
    run.keepScene("all_off");
    ASSERT_EQ(run.run().exitCode, 0);
    ASSERT_TRUE(run.checkPressesAsBefore());

    // The words say it too: each row its state after its name, the animations what they keep still.
    const bool french = std::string(GetParam().code) == "fr";
    const std::string n = "\u202F";
    const Scene allOff = run.snapshot("all_off");
    const std::vector<std::pair<const char*, std::string>> words = {
        {"music", french ? "Musique" + n + ": Oui" : "Music: On"},
        {"sound", french ? "Son" + n + ": Oui" : "Sound: On"},
        {"animations", french ? "Hélices" + n + ": Oui" : "Helices: On"}};
    for (const auto& [row, text] : words)
        EXPECT_EQ(labelOf(settings, row).text(), text);
    EXPECT_EQ(labelOf(allOff, "music").text(), french ? "Musique" + n + ": Non" : "Music: Off");
    EXPECT_EQ(labelOf(allOff, "animations").text(), french ? "Hélices" + n + ": Fixes" : "Helices: Still");
    // The settings close, as nothing is paused under them; the main menu stays whole and dimmed.
    EXPECT_EQ(labelOf(settings, "resume").text(), french ? "Retour" : "Back");
    const SceneNode panel = popupPanel(settings, "igm"), title = settings.first("title");
    ASSERT_TRUE(panel && title);
    EXPECT_LE(panel.box(1) + panel.box(3), title.box(1)) << "the settings cut the title";
    EXPECT_TRUE(settings.first("popup fs bg").shown) << "the menu is not dimmed";

    std::vector<engine::Image> shots(5);
    for (size_t i = 0; i < shots.size(); ++i)
        ASSERT_TRUE(shots[i].initWithFile(workDir(run) + "/s" + std::to_string(i) + ".png")) << i;
    const SceneNode music = settings.first("icon", "music"), sound = settings.first("icon", "sound"),
                    animations = settings.first("icon", "animations");
    ASSERT_TRUE(music && sound && animations);

    // Off is the icon under a bold red stroke, plain at a glance; on has no red at all.
    EXPECT_EQ(countRed(pixelsOf(shots[0], music)), 0u);
    EXPECT_GE(countRed(pixelsOf(shots[1], music)), 10u);
    EXPECT_EQ(countRed(pixelsOf(shots[1], sound)), 0u);
    EXPECT_GE(countRed(pixelsOf(shots[2], sound)), 10u);
    // The animations' three settings, each its own picture; only "off" is struck through.
    const std::vector<uint32_t> all = pixelsOf(shots[2], animations), menus = pixelsOf(shots[3], animations),
                                off = pixelsOf(shots[4], animations);
    EXPECT_NE(all, menus);
    EXPECT_NE(menus, off);
    EXPECT_NE(all, off);
    EXPECT_EQ(countRed(all), 0u);
    EXPECT_EQ(countRed(menus), 0u);
    EXPECT_GE(countRed(off), 10u);
    EXPECT_EQ(run.saveRecord()["Animations"].asInt(), 2);
}

TEST_P(GameMenusRun, TheFirstLessonStatesTheGoalAndATapOnTheStrandMovesTheArrow) {
    GameRun run = menuRun("lesson", GetParam().code);
    const Scene menu = run.look();
    // The goal as How to play words it.
    ASSERT_TRUE(run.tapButton(menu, "settings"));
    run.wait(1);
    ASSERT_TRUE(run.tapButton(run.look(), "howtoplay"));
    run.wait(1);
    const std::string rules = run.look().first("intro", "howtoplay_node").text();
    const std::string goal = rules.substr(0, rules.find('.') + 1);
    ASSERT_GT(goal.size(), 10u);

    GameRun play = menuRun("lesson_play", GetParam().code);
    ASSERT_TRUE(play.tapButton(play.look(), "play"));
    play.wait(1);
    const Scene lesson = play.look();
    const SceneNode text = lesson.first("tuto");
    ASSERT_TRUE(text && text.shown);
    EXPECT_EQ(text.text().rfind(goal, 0), 0u) << text.text();
    EXPECT_TRUE(onCanvasWithin(text, 2));

    // The position step: a tap between the 2nd and 3rd letters of the strand puts the arrow there.
    ASSERT_TRUE(play.tapButton(lesson, "mut_ins"));
    play.wait(0.5);
    const Scene position = play.look();
    const SceneNode choose = position.first("tuto");
    ASSERT_TRUE(choose && choose.shown);
    EXPECT_TRUE(onCanvasWithin(choose, 2));
    EXPECT_FALSE(position.button("valid")) << "not at the taught place yet";
    const std::vector<SceneNode> letters = position.all([](const SceneNode& n) {
        return n.shown && isLabel(n) && n.path.find("player_dna") != std::string::npos &&
               n.text().size() == 1;
    });
    ASSERT_GE(letters.size(), 3u);
    const Point second = letters[1].centre(), third = letters[2].centre();
    play.press({second.x, (second.y + third.y) / 2});
    play.wait(0.5);
    const Scene placed = play.look();
    EXPECT_TRUE(placed.button("valid")) << "the tap did not move the arrow to the taught place";
    const SceneNode confirm = placed.first("tuto");
    ASSERT_TRUE(confirm && confirm.shown);
    EXPECT_NE(confirm.text(), choose.text());
}

// Wins the first lesson the way GameTutorialRun does, and leaves the game on the main menu's level
// selection; returns the save directory.
std::string winFirstLesson(GameRun& run) {
    EXPECT_TRUE(run.playFirstLessonToItsWin());
    run.wait(3);
    EXPECT_EQ(run.run().exitCode, 0);
    return run.saveDir();
}

TEST_P(GameMenusRun, StatisticsShowTheSavedGames) {
    const Language lang = GetParam();
    GameRun first = menuRun("won", lang.code);
    const std::string save = winFirstLesson(first);
    const Json::Value record = first.saveRecord();
    ASSERT_EQ(record["Wins"].asInt(), 1);
    const Json::Value& pack = record["game_play_data"]["PackSaves"][0];
    ASSERT_GT(pack["BestTimes"].size(), 0u);
    const float best = pack["BestTimes"][0].asFloat();
    EXPECT_GT(best, 0.5f) << "the level's chronometer";

    GameRun run = menuRun("stats", lang.code, save);
    ASSERT_TRUE(run.tapButton(run.look(), "stats"));
    run.wait(1);
    const Scene stats = run.look();
    ASSERT_TRUE(popupShows(stats, "stats"));
    expectTextsLaidOutInPanel(stats, "stats", 2);
    EXPECT_EQ(stats.first("value", "wins").text(), "1");
    EXPECT_EQ(stats.first("value", "losses").text(), "0");
    EXPECT_FALSE(stats.first("value", "playtime").text().empty());
    // A row per pack; the first one counts the won lesson.
    const std::vector<SceneNode> packs = stats.all([](const SceneNode& n) {
        return n.shown && n.name() == "label" && n.path.find("stats_node/comp_levels/") != std::string::npos;
    });
    EXPECT_GE(packs.size(), 7u);
    ASSERT_FALSE(packs.empty());
    EXPECT_EQ(packs.front().text(), "1/" + std::to_string(pack["Completed"].size()));
    // The best time as the chronometer shows it, whole seconds, on the best times' own page.
    char time[16];
    std::snprintf(time, sizeof(time), "%d:%02d", static_cast<int>(best) / 60, static_cast<int>(best) % 60);
    ASSERT_TRUE(run.tapButton(stats, "best"));
    run.wait(1);
    const Scene times = run.look();
    ASSERT_TRUE(popupShows(times, "stats_best"));
    expectTextsLaidOutInPanel(times, "stats_best", 2);
    const SceneNode level = times.first("level", "best_1-1"), entry = times.first("time", "best_1-1");
    ASSERT_TRUE(level && level.shown && entry && entry.shown);
    EXPECT_EQ(level.text(), "1-1");
    EXPECT_EQ(entry.text(), time);
    EXPECT_FALSE(times.button("best_next")) << "one time, one page";
}

TEST_P(GameMenusRun, ASaveFromBeforeTheStatisticsStartsWithEmptyCounters) {
    // What the previous version wrote: no wins, losses or best times; four lessons done.
    const std::string json =
        R"({"Animations":0,"GamePlayTime":0.0,"GooglePlayInstant":false,"Language":)" +
        std::to_string(GetParam().saveCode) +
        R"(,"Music":true,"NbRuns":3,"PlayTime":3725.0,"Sound":true,"ads_save":{},"config":{},)"
        R"("game_play_data":{"Completed":[],"PackSaves":[{"Completed":[true,true,true,true,false,false,)"
        R"(false,false,false,false,false,false,false,false,false,false,false,false,false,false],"Name":"1"}]}})";
    const std::string seed = dir.file("old_save");
    ASSERT_TRUE(writeSave(json, dir.file("old.json"), seed));

    GameRun run = menuRun("old", GetParam().code, seed);
    ASSERT_TRUE(run.tapButton(run.look(), "stats"));
    run.wait(1);
    const Scene stats = run.look();
    ASSERT_TRUE(popupShows(stats, "stats"));
    EXPECT_EQ(stats.first("value", "wins").text(), "0");
    EXPECT_EQ(stats.first("value", "losses").text(), "0");
    EXPECT_NE(stats.first("value", "playtime").text().find('1'), std::string::npos) << "1 h 2 min";
    EXPECT_FALSE(stats.button("best")) << "no times before they were kept";
    const Json::Value record = run.saveRecord();
    EXPECT_EQ(record["NbRuns"].asInt(), 4) << "the old save was loaded, not replaced";
    EXPECT_EQ(record["Wins"].asInt(), 0);
    EXPECT_TRUE(record["game_play_data"]["PackSaves"][0]["Completed"][3].asBool());
}

TEST_P(GameMenusRun, ManyBestTimesTakePagesThatFitTheCanvas) {
    // The first two packs done and timed, and a third of the next one.
    Json::Value record(Json::objectValue);
    record["Language"] = GetParam().saveCode;
    record["NbRuns"] = 2;
    record["Wins"] = 47;
    Json::Value packs(Json::arrayValue);
    size_t timed = 0;
    for (int p = 1; p <= 3; ++p) {
        Json::Value pack(Json::objectValue);
        pack["Name"] = std::to_string(p);
        const int done = p < 3 ? 20 : 7;
        for (int level = 0; level < 20; ++level) {
            pack["Completed"].append(level < done);
            pack["BestTimes"].append(level < done ? 30.0 + level * 7 : 0.0);
        }
        timed += static_cast<size_t>(done);
        packs.append(pack);
    }
    record["game_play_data"]["PackSaves"] = packs;
    const std::string seed = dir.file("many_save");
    ASSERT_TRUE(writeSave(Json::FastWriter().write(record), dir.file("many.json"), seed));

    GameRun run = menuRun("many", GetParam().code, seed);
    ASSERT_TRUE(run.tapButton(run.look(), "stats"));
    run.wait(1);
    const Scene stats = run.look();
    expectTextsLaidOutInPanel(stats, "stats", 2);
    ASSERT_TRUE(run.tapButton(stats, "best"));
    run.wait(1);
    size_t seen = 0;
    for (int page = 0; page < 10 && seen < timed; ++page) {
        SCOPED_TRACE(page);
        const Scene times = run.look();
        const std::string name = page == 0 ? "stats_best" : "stats_best_" + std::to_string(page + 1);
        ASSERT_TRUE(popupShows(times, name));
        expectTextsLaidOutInPanel(times, name, 2);
        const size_t entries =
            times.all([](const SceneNode& n) { return n.shown && n.name() == "level"; }).size();
        ASSERT_GT(entries, 0u);
        seen += entries;
        EXPECT_EQ(static_cast<bool>(times.button("best_next")), seen < timed);
        if (seen < timed) {
            ASSERT_TRUE(run.tapButton(times, "best_next"));
            run.wait(1);
        }
    }
    EXPECT_EQ(seen, timed) << "every timed level on one page or another";
}

TEST_P(GameMenusRun, TheHouseAdSaysItIsAnAdAndTapsForThePopupUnderItGoNowhere) {
    // Where the first lesson's buttons stand, from a short run.
    GameRun probe = menuRun("ad_probe", GetParam().code);
    const Scene menu = probe.look();
    ASSERT_TRUE(probe.tapButton(menu, "play"));
    probe.wait(1);
    const Scene lesson = probe.look();
    ASSERT_TRUE(probe.tapButton(lesson, "mut_ins"));
    probe.frames(2);
    ASSERT_TRUE(probe.tapHiddenButton(lesson, "down"));
    probe.frames(5);
    ASSERT_TRUE(probe.tapHiddenButton(lesson, "down"));
    probe.wait(0.5);
    ASSERT_TRUE(probe.tapHiddenButton(lesson, "valid"));
    probe.wait(0.5);
    const Scene letters = probe.look();
    ASSERT_TRUE(letters.button("actg_C"));
    const Point play = menu.button("play").centre(), insertion = lesson.button("mut_ins").centre(),
                letterC = letters.button("actg_C").centre();
    const SceneNode down = lesson.first("down"), valid = lesson.first("valid");
    ASSERT_TRUE(down && valid);

    // An interstitial is due two minutes after the start and loads on the ad network's own
    // thread: the long wait on the menu gives it real time too. The first lesson won then shows
    // the ad as the win popup opens.
    GameRun run = menuRun("ad", GetParam().code);
    run.wait(400);
    run.press(play);
    run.wait(1);
    run.press(insertion);
    run.frames(2);
    run.press(down.centre());
    run.frames(5);
    run.press(down.centre());
    run.wait(0.5);
    run.press(valid.centre());
    run.wait(0.5);
    run.press(letterC);
    // The network presents the ad from its own thread, a few frames after the win popup opens at
    // 2 s; once up it stays 5 s of game time.
    run.wait(4.5);
    run.keepScene("shown");
    ASSERT_EQ(run.run().exitCode, 0);
    const Scene shown = run.snapshot("shown");
    const SceneNode panel = shown.first("house_ad");
    ASSERT_TRUE(panel && panel.shown) << "no interstitial after the win";
    const SceneNode label = shown.first("house_ad label");
    const SceneNode close = shown.first("house_ad close");
    const SceneNode frame = shown.first("house_ad frame");
    ASSERT_TRUE(label && label.shown && close && close.shown && frame);
    EXPECT_FALSE(label.text().empty());
    EXPECT_NE(label.text(), "ad_label") << "a text of the table";
    EXPECT_TRUE(onCanvasWithin(label, 2));
    EXPECT_LE(label.box(0) + label.box(2), close.box(0) - 2) << "clear of the close button";
    EXPECT_GE(label.box(1), frame.box(1) + frame.box(3)) << "at the top, above the frame";

    // A tap meant for the win popup's "next" reaches nothing under the ad; once the ad is over,
    // the popup is still there and answers. (The half second in which the ad's own close button
    // takes no tap is timed in game time by HouseAdPanelTest: here the ad's opening frame depends
    // on the network's thread.)
    const SceneNode next = shown.first("next");
    ASSERT_TRUE(next);
    run.press(next.centre());
    run.wait(6);
    run.keepScene("after");
    ASSERT_EQ(run.run().exitCode, 0);
    const Scene after = run.snapshot("after");
    EXPECT_FALSE(after.shows("house_ad")) << "the ad should have ended by itself";
    EXPECT_TRUE(after.button("next")) << "the tap under the ad went through to the win popup";
    EXPECT_EQ(after.first("player_dna").shownTexts(), shown.first("player_dna").shownTexts());
}

void PrintTo(const Language& language, std::ostream* out) {
    *out << language.code;
}

INSTANTIATE_TEST_SUITE_P(Languages, GameMenusRun, ::testing::ValuesIn(LANGUAGES),
                         [](const ::testing::TestParamInfo<Language>& param) {
                             return std::string(param.param.code);
                         });

} // namespace
} // namespace e2e

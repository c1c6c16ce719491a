/*
 * Checks how script text becomes a list of commands, with no host and no frames run. The parser
 * goes line by line, turns seconds into frames and key names into engine key codes, and stops at
 * the first bad line with an error that carries the line number, the text and a reason. Most tests
 * are tables of input and expected result, so a new command or limit is covered by adding rows.
 */
#include "platform/script/Script.h"

#include "engine/scene/Event.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Kind = ScriptCommand::Kind;

TEST(ScriptParser, ReadsEveryCommand) {
    // The odd layout is deliberate: comment and blank lines, an indented line, a CRLF ending, a
    // file name with a space, and a last line without a newline must all be read.
    Script s = parseScript("# a comment\n"
                           "\n"
                           "frames 3\n"
                           "wait 0.5\n"
                           "tap 10 20\n"
                           "  down 1.5 -2\n"
                           "move 3 4\r\n"
                           "up\n"
                           "drag 0 0 100 50 0.25\n"
                           "key back\n"
                           "shot out/canvas one.png\n"
                           "screen s.png\n"
                           "scene tree.json");
    ASSERT_FALSE(s.error) << s.error->message();
    ASSERT_EQ(s.commands.size(), 11u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, Kind::FRAMES);
    EXPECT_EQ(c[0].frames, 3);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::WAIT);
    EXPECT_EQ(c[1].frames, 30);
    EXPECT_EQ(c[2].kind, Kind::TAP);
    EXPECT_FLOAT_EQ(c[2].x1, 10);
    EXPECT_FLOAT_EQ(c[2].y1, 20);
    EXPECT_EQ(c[3].kind, Kind::DOWN);
    EXPECT_FLOAT_EQ(c[3].x1, 1.5f);
    EXPECT_FLOAT_EQ(c[3].y1, -2);
    // The text is kept without the indentation of the source line.
    EXPECT_EQ(c[3].text, "down 1.5 -2");
    EXPECT_EQ(c[4].kind, Kind::MOVE);
    EXPECT_EQ(c[5].kind, Kind::UP);
    EXPECT_EQ(c[6].kind, Kind::DRAG);
    EXPECT_FLOAT_EQ(c[6].x2, 100);
    EXPECT_FLOAT_EQ(c[6].y2, 50);
    // A quarter of a second at 60 frames a second.
    EXPECT_EQ(c[6].frames, 15);
    EXPECT_EQ(c[7].kind, Kind::KEY);
    EXPECT_EQ(c[7].key, engine::KeyCode::BACK);
    EXPECT_EQ(c[8].kind, Kind::SHOT);
    // The file name is the whole rest of the line, so a space in it does not split it.
    EXPECT_EQ(c[8].file, "out/canvas one.png");
    EXPECT_EQ(c[9].kind, Kind::SCREEN);
    EXPECT_EQ(c[10].kind, Kind::SCENE);
    EXPECT_EQ(c[10].file, "tree.json");
    EXPECT_EQ(c[10].line, 13);
}

TEST(ScriptParser, KeysAreNamedAsOnTheKeyboard) {
    using Key = engine::KeyCode;
    struct Case {
        const char* name;
        int code;
    };
    // Names match in any case, and "back", "Escape" and "backspace" share one code. Letters give
    // the upper-case code whichever way they are written.
    const Case cases[] = {{"back", Key::BACK},
                          {"Escape", Key::BACK},
                          {"backspace", Key::BACK},
                          {"enter", Key::ENTER},
                          {"SPACE", Key::SPACE},
                          {"tab", Key::TAB},
                          {"shift+tab", Key::BACK_TAB},
                          {"left", Key::LEFT},
                          {"right", Key::RIGHT},
                          {"up", Key::UP},
                          {"down", Key::DOWN},
                          {"t", 'T'},
                          {"G", 'G'},
                          {"1", '1'},
                          {"0", '0'},
                          {"f1", Key::F1},
                          {"F11", Key::function(11)},
                          {"f12", Key::function(12)}};
    for (const Case& c : cases)
        EXPECT_EQ(keyCodeForName(c.name), c.code) << c.name;

    Script s = parseScript("key enter\nkeydown space\nkeyup space\nwheel -3\nwheel 2");
    ASSERT_FALSE(s.error) << s.error->message();
    ASSERT_EQ(s.commands.size(), 5u);
    EXPECT_EQ(s.commands[0].kind, Kind::KEY);
    EXPECT_EQ(s.commands[0].key, Key::ENTER);
    EXPECT_EQ(s.commands[1].kind, Kind::KEY_DOWN);
    EXPECT_EQ(s.commands[2].kind, Kind::KEY_UP);
    EXPECT_EQ(s.commands[2].key, Key::SPACE);
    EXPECT_EQ(s.commands[3].kind, Kind::WHEEL);
    // The sign is the direction of the turn and has to survive parsing.
    EXPECT_FLOAT_EQ(s.commands[3].notches, -3);
    EXPECT_FLOAT_EQ(s.commands[4].notches, 2);
}

TEST(ScriptParser, EmptyScriptHasNoCommands) {
    // Nothing to do is not an error: a script of blanks, tabs and comments parses to an empty
    // list.
    for (const char* source : {"", "\n\n", "   \n# only comments\n\t\n"}) {
        Script s = parseScript(source);
        EXPECT_FALSE(s.error);
        EXPECT_TRUE(s.commands.empty());
    }
}

// "dev KEY" presses a key as "key" does, named in any case.
TEST(ScriptParser, DevKeysNameTheirEngineKeyCodes) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"F1", engine::KeyCode::function(1)},   {"f8", engine::KeyCode::function(8)},
        {"F12", engine::KeyCode::function(12)}, {"up", engine::KeyCode::UP},
        {"Down", engine::KeyCode::DOWN},        {"left", engine::KeyCode::LEFT},
        {"RIGHT", engine::KeyCode::RIGHT},      {"tab", engine::KeyCode::TAB},
        {"enter", engine::KeyCode::ENTER},      {"space", engine::KeyCode::SPACE},
        {"back", engine::KeyCode::BACK},        {"w", engine::KeyCode::letter('W')},
        {"H", engine::KeyCode::letter('H')},    {"7", engine::KeyCode::digit(7)},
    };
    for (const Case& c : cases) {
        Script s = parseScript(std::string("dev ") + c.name + "\n");
        ASSERT_FALSE(s.error) << c.name;
        ASSERT_EQ(s.commands.size(), 1u) << c.name;
        // There is no kind of its own for "dev", so the runner handles it exactly as a "key" line.
        EXPECT_EQ(s.commands[0].kind, ScriptCommand::Kind::KEY) << c.name;
        EXPECT_EQ(s.commands[0].key, c.code) << c.name;
    }
}

// A bad line stops the parse there and names its number and text.
TEST(ScriptParser, BadLinesAreReportedWithLineNumberAndText) {
    struct Case {
        const char* line;
        const char* reasonPiece;
    };
    // Each row needs only a piece of the reason, so the wording around it may change. Limits are
    // tried just past the edge: 86400 seconds times 60 is 5184000 frames, so 5184001 is refused.
    // Numbers that parse but are not usable, such as "nan" and "inf", are refused like words.
    const Case cases[] = {
        {"tapp 1 2", "unknown command"},
        {"frames", "frames N"},
        {"frames -1", "0 or more"},
        {"frames 2.5", "whole number"},
        {"frames 1 2", "frames N"},
        {"wait", "wait SECONDS"},
        {"settle", "settle SECONDS"},
        {"settle 61", "0 to 60"},
        {"settle 0.5", "whole seconds"},
        {"wait -1", "0 or more"},
        {"wait soon", "number"},
        {"wait nan", "number"},
        {"wait 1e300", "number"},
        // More than a day of game time in one command, counted either way.
        {"wait 1e9", "at most 86400"},
        {"wait 86400.1", "at most 86400"},
        {"frames 2000000000", "at most 5184000"},
        {"frames 5184001", "at most 5184000"},
        {"drag 0 0 1 1 100000", "at most 86400"},
        {"tap 1", "tap X Y"},
        {"tap 1 2 3", "tap X Y"},
        {"tap x 2", "bad coordinate"},
        {"tap 1 inf", "bad coordinate"},
        {"tap 1e9 0", "bad coordinate"},
        {"move 1,2", "move X Y"},
        {"up now", "up"},
        {"drag 0 0 1 1", "drag X1 Y1 X2 Y2 SECONDS"},
        {"drag 0 0 1 q 1", "bad coordinate"},
        {"drag 0 0 1 1 -2", "0 or more"},
        {"key", "key NAME"},
        {"key back now", "key NAME"},
        {"key home", "unknown key"},
        {"keydown f13", "unknown key"},
        {"keyup f0", "unknown key"},
        {"key shift", "unknown key"},
        {"key tt", "unknown key"},
        {"wheel", "wheel NOTCHES"},
        {"wheel 0", "not 0"},
        {"wheel 1.5", "whole number"},
        {"wheel 1000", "-100 to 100"},
        {"dev", "dev NAME"},
        {"dev F1 F2", "dev NAME"},
        {"dev F13", "unknown key"},
        {"dev F0", "unknown key"},
        {"dev ab", "unknown key"},
        {"shot", "shot FILE"},
        {"scene   ", "scene FILE"},
        {"Tap 1 2", "unknown command"},
    };
    for (const Case& c : cases) {
        std::string source = std::string("frames 1\n# fine so far\n") + c.line + "\nframes 2\n";
        Script s = parseScript(source);
        ASSERT_TRUE(s.error) << c.line;
        EXPECT_EQ(s.error->line, 3) << c.line;
        std::string message = s.error->message();
        EXPECT_NE(message.find("line 3"), std::string::npos) << message;
        // Four characters are enough to show that the line is quoted; for a shorter line such as
        // "key" substr gives all of it.
        EXPECT_NE(message.find(std::string(c.line).substr(0, 4)), std::string::npos) << message;
        EXPECT_NE(s.error->reason.find(c.reasonPiece), std::string::npos)
            << c.line << " -> " << s.error->reason;
        // Commands before the bad line are kept, none after it.
        ASSERT_EQ(s.commands.size(), 1u) << c.line;
    }
}

TEST(ScriptParser, SecondsBecomeWholeFramesRoundedUp) {
    struct Case {
        double seconds;
        int frames;
    };
    // A part of a frame counts as a whole one: 0.02*60 = 1.2 becomes 2. The row with 1.0 / 60
    // guards the other side, where an exact frame must not be pushed up to 2 by rounding.
    const Case cases[] = {{0, 0}, {1, 60}, {0.5, 30}, {1.0 / 60, 1}, {0.001, 1}, {0.02, 2}, {2.5, 150}};
    for (const Case& c : cases)
        EXPECT_EQ(framesForSeconds(c.seconds), c.frames) << c.seconds;
}

TEST(ScriptParser, DragAlwaysMovesAtLeastOneFrame) {
    Script s = parseScript("drag 0 0 10 10 0");
    ASSERT_FALSE(s.error);
    // "wait 0" gives no frames, but a drag moves once per frame and its last step lands on the end
    // point, so with 0 frames the finger would never get there.
    EXPECT_EQ(s.commands[0].frames, 1);
}

} // namespace
} // namespace platform

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of a test script. Coordinates are canvas pixels, origin bottom-left.
struct ScriptCommand {
    enum class Kind {
        FRAMES,
        WAIT,
        TAP,
        DOWN,
        MOVE,
        UP,
        DRAG,
        KEY,
        KEY_DOWN,
        KEY_UP,
        WHEEL,
        SHOT,
        SCREEN,
        SCENE,
        SETTLE
    };

    Kind kind = Kind::FRAMES;
    int line = 0;     // 1-based line number in the script
    std::string text; // the line as written, trimmed
    int frames = 0;   // FRAMES, WAIT (seconds turned into frames), DRAG (frames of motion), SETTLE (seconds)
    float x1 = 0, y1 = 0; // TAP, DOWN, MOVE, DRAG start
    float x2 = 0, y2 = 0; // DRAG end
    std::string file;     // SHOT, SCREEN, SCENE
    std::string target;   // TAP by name ("tap @PATH"): the path looked up in the scene when it runs
    int key = 0;          // KEY, KEY_DOWN, KEY_UP: the engine's key code
    float notches = 0;    // WHEEL: positive away from the player
};

struct ScriptError {
    int line = 0;
    std::string text;
    std::string reason;
    // "script line N: REASON: TEXT"
    std::string message() const;
};

struct Script {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error; // the first bad line; commands then holds the lines before it
};

// The engine key code of a script key name ("enter", "shift+tab", "t", "7", "f11", "back" ...), case
// blind; 0 for a name the script does not know.
int keyCodeForName(std::string_view name);

// Frame time the script's seconds are counted in.
inline constexpr double SCRIPT_FRAME_TIME = 1.0 / 60;
// One command runs at most a day of game time, however it is counted (frames or seconds).
inline constexpr int MAX_SCRIPT_FRAMES = 24 * 60 * 60 * 60;

// Parses a whole script. Blank lines and lines starting with "#" are skipped.
Script parseScript(std::string_view source);

// Frames that cover `seconds` at the script frame time (rounded up, so a wait never ends early).
int framesForSeconds(double seconds);

} // namespace platform

/*
 * Turns script text into a list of commands, one line at a time. Each line is trimmed, split into
 * words and checked by its command name, and argument counts, ranges and key names are settled
 * here so that running a command need not repeat those checks. Parsing stops at the first bad line
 * and keeps its number, text and reason.
 */
#include "platform/script/Script.h"

#include "engine/scene/Event.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace platform {

namespace {

// Far beyond any screen, small enough that float maths on it stays exact to the pixel.
constexpr float MAX_COORDINATE = 1e6f;

// Dropping '\r' lets scripts with Windows line ends parse. The result is a view into the source,
// valid as long as that text is.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Runs of blanks give no empty words, so words.size() - 1 is the argument count.
std::vector<std::string_view> splitWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The whole word must be used up: "12x" fails, and so does a number too large for int. from_chars
// takes no leading '+' either.
bool parseInt(std::string_view word, int& out) {
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size();
}

bool parseNumber(std::string_view word, double& out) {
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // from_chars also reads "inf" and "nan", which would pass or upset the range checks that
    // follow; they are refused here.
    return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out);
}

bool parseCoordinate(std::string_view word, float& out) {
    double value = 0;
    // The range is tested on the double, before the value is narrowed to float.
    if (!parseNumber(word, value) || std::fabs(value) > MAX_COORDINATE) return false;
    out = static_cast<float>(value);
    return true;
}

bool parseSeconds(std::string_view word, int& frames) {
    // The limit is checked before framesForSeconds turns the count into an int, as converting an
    // oversized double is undefined.
    double seconds = 0;
    if (!parseNumber(word, seconds) || seconds < 0 || seconds / SCRIPT_FRAME_TIME > MAX_SCRIPT_FRAMES)
        return false;
    frames = framesForSeconds(seconds);
    return true;
}

// Parses one non-blank, non-comment line; returns the reason when it is bad.
std::optional<std::string> parseLine(std::string_view line, ScriptCommand& cmd) {
    using Kind = ScriptCommand::Kind;
    // The line must hold at least one word, since w[0] is read unchecked; parseScript skips blank
    // lines before calling.
    std::vector<std::string_view> w = splitWords(line);
    std::string_view name = w[0];
    size_t args = w.size() - 1;
    auto wrongCount = [&](const char* usage) { return std::string("expected \"") + usage + "\""; };

    if (name == "frames") {
        cmd.kind = Kind::FRAMES;
        if (args != 1) return wrongCount("frames N");
        if (!parseInt(w[1], cmd.frames) || cmd.frames < 0 || cmd.frames > MAX_SCRIPT_FRAMES)
            return "frame count must be a whole number, 0 or more, at most " +
                   std::to_string(MAX_SCRIPT_FRAMES) + " (a day)";
    } else if (name == "wait") {
        cmd.kind = Kind::WAIT;
        if (args != 1) return wrongCount("wait SECONDS");
        if (!parseSeconds(w[1], cmd.frames))
            return "seconds must be a number, 0 or more, at most 86400 (a day)";
    } else if (name == "tap" && args >= 1 && !w[1].empty() && w[1][0] == '@') {
        // "tap @PATH": the node named so in the scene of that moment.
        cmd.kind = Kind::TAP;
        // The target is cut from the line rather than from the words, so spaces and quoted text
        // survive: tap @levels/button "12" gives levels/button "12". This branch must stay ahead
        // of the plain "tap", which would take the path for a coordinate.
        const size_t at = line.find('@');
        cmd.target = std::string(line.substr(at + 1));
        while (!cmd.target.empty() && (cmd.target.back() == ' ' || cmd.target.back() == '\t'))
            cmd.target.pop_back();
        if (cmd.target.empty()) return std::string("expected \"tap @PATH\"");
    } else if (name == "settle") {
        // Frames until every network request has its answer, at most SECONDS of real time.
        cmd.kind = Kind::SETTLE;
        if (args != 1) return wrongCount("settle SECONDS");
        // Here cmd.frames holds seconds, not frames. Fractions are refused, as parseInt stops at
        // the point.
        if (!parseInt(w[1], cmd.frames) || cmd.frames < 0 || cmd.frames > 60)
            return "settle takes whole seconds of real time, 0 to 60";
    } else if (name == "tap" || name == "down" || name == "move") {
        // The three share a form and differ in kind alone; a "tap" that gets this far has no '@'
        // target.
        cmd.kind = name == "tap" ? Kind::TAP : name == "down" ? Kind::DOWN : Kind::MOVE;
        if (args != 2) return wrongCount((std::string(name) + " X Y").c_str());
        if (!parseCoordinate(w[1], cmd.x1) || !parseCoordinate(w[2], cmd.y1)) return "bad coordinate";
    } else if (name == "up") {
        cmd.kind = Kind::UP;
        if (args != 0) return wrongCount("up");
    } else if (name == "drag") {
        cmd.kind = Kind::DRAG;
        if (args != 5) return wrongCount("drag X1 Y1 X2 Y2 SECONDS");
        if (!parseCoordinate(w[1], cmd.x1) || !parseCoordinate(w[2], cmd.y1) ||
            !parseCoordinate(w[3], cmd.x2) || !parseCoordinate(w[4], cmd.y2))
            return "bad coordinate";
        if (!parseSeconds(w[5], cmd.frames))
            return "seconds must be a number, 0 or more, at most 86400 (a day)";
        // The runner divides by this count, so a drag of 0 seconds must not leave it at 0.
        if (cmd.frames < 1) cmd.frames = 1; // the finger moves in at least one step
    } else if (name == "key" || name == "dev" || name == "keydown" || name == "keyup") {
        // "dev KEY" reads as a developer tool's key in scripts; it presses the key like "key".
        cmd.kind = name == "keydown" ? Kind::KEY_DOWN : name == "keyup" ? Kind::KEY_UP : Kind::KEY;
        if (args != 1) return wrongCount((std::string(name) + " NAME").c_str());
        cmd.key = keyCodeForName(w[1]);
        if (cmd.key == 0)
            return "unknown key \"" + std::string(w[1]) +
                   "\" (back, enter, space, tab, shift+tab, left, right, up, down, a to z, 0 to 9, f1 to "
                   "f12)";
    } else if (name == "wheel") {
        cmd.kind = Kind::WHEEL;
        if (args != 1) return wrongCount("wheel NOTCHES");
        // Read as an int first, so that "1.5" is refused although the field is a float.
        int notches = 0;
        if (!parseInt(w[1], notches) || notches == 0 || notches < -100 || notches > 100)
            return "wheel notches must be a whole number from -100 to 100, not 0";
        cmd.notches = static_cast<float>(notches);
    } else if (name == "shot" || name == "screen" || name == "scene") {
        cmd.kind = name == "shot" ? Kind::SHOT : name == "screen" ? Kind::SCREEN : Kind::SCENE;
        // The file name is the rest of the line, so it may hold spaces.
        cmd.file = std::string(trim(line.substr(name.size())));
        if (cmd.file.empty()) return wrongCount((std::string(name) + " FILE").c_str());
    } else {
        return "unknown command \"" + std::string(name) + "\"";
    }
    return std::nullopt;
}

} // namespace

// Tries the named keys, then single letters and digits, then function keys. A plain "f" is settled
// as a letter before the function key test, which needs at least two characters.
int keyCodeForName(std::string_view name) {
    using Key = engine::KeyCode;
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Named {
        const char* name;
        int code;
    };
    static constexpr Named NAMED[] = {
        {"back", Key::BACK},   {"escape", Key::BACK}, {"backspace", Key::BACK},     {"enter", Key::ENTER},
        {"space", Key::SPACE}, {"tab", Key::TAB},     {"shift+tab", Key::BACK_TAB}, {"left", Key::LEFT},
        {"right", Key::RIGHT}, {"up", Key::UP},       {"down", Key::DOWN},
    };
    for (const Named& named : NAMED)
        if (lower == named.name) return named.code;
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') return Key::letter(lower[0]);
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') return Key::digit(lower[0] - '0');
    int n = 0;
    // "f12" parses as 12 and passes, "f13" is out of range, and "f01" is turned away by the zero
    // test although it parses as 1.
    if (lower.size() >= 2 && lower[0] == 'f' && parseInt(std::string_view(lower).substr(1), n) && n >= 1 &&
        n <= 12 && lower[1] != '0' && lower[1] != '+')
        return Key::function(n);
    return 0;
}

std::string ScriptError::message() const {
    return "script line " + std::to_string(line) + ": " + reason + ": " + text;
}

// Zero and negative times give 0 frames. The caller must keep the result within int, as
// parseSeconds does.
int framesForSeconds(double seconds) {
    if (seconds <= 0) return 0;
    // A hair below a whole frame count still means that count: 0.5 s is 30 frames, not 31.
    double frames = seconds / SCRIPT_FRAME_TIME;
    // 0.51 s is 30.6 frames and becomes 31, while a quotient that rounding has left just above 30
    // stays 30.
    return static_cast<int>(std::ceil(frames - 1e-6));
}

Script parseScript(std::string_view source) {
    Script script;
    int lineNumber = 0;
    size_t pos = 0;
    // `pos` may equal the size, after a final newline or for an empty source; that pass sees a
    // blank line and moves `pos` past the end.
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = trim(source.substr(pos, end - pos));
        // Counted before blanks and comments are skipped, so the numbers agree with the script as
        // an editor shows it.
        ++lineNumber;
        pos = end + 1;
        // A '#' starts a comment at the beginning of a line, not later: "tap 1 2 # x" fails on its
        // argument count, and after "shot" it becomes part of the file name.
        if (line.empty() || line[0] == '#') continue;

        ScriptCommand cmd;
        cmd.line = lineNumber;
        cmd.text = std::string(line);
        if (auto reason = parseLine(line, cmd)) {
            script.error = ScriptError{lineNumber, cmd.text, *reason};
            return script;
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

} // namespace platform

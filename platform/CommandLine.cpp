/*
 * Turns the program's arguments into HostOptions, or into an error text for the first one found
 * wrong, and turns the options meant for the application back into a single command line.
 * Arguments are read once from left to right; the size limit and the headless mode implied by a
 * script are settled after the loop, when all options are known. No file or environment variable
 * is read here; the usage text merely describes such defaults.
 */
#include "platform/CommandLine.h"

#include <charconv>

namespace platform {

namespace {

// The size as the application reads it: a number, then optionally "x" and a number. Only sizes
// that read as numbers are judged; the application has its own meaning for the others.
bool resolutionTooLarge(const std::string& text) {
    const char* end = text.data() + text.size();
    long long width = 0, height = 0;
    auto [next, ec] = std::from_chars(text.data(), end, width);
    if (ec != std::errc()) return false;
    // A lone width such as "720" leaves height at 0, so only its side is judged.
    if (next < end && *next == 'x') {
        auto [last, hec] = std::from_chars(next + 1, end, height);
        (void)last;
        if (hec != std::errc()) height = 0;
    }
    // The side tests come first and stop the evaluation, so a width or height over the limit never
    // reaches the multiplication.
    return width > MAX_RESOLUTION_SIDE || height > MAX_RESOLUTION_SIDE ||
           width * height > MAX_RESOLUTION_PIXELS;
}

bool parseFrameCount(const std::string& text, int& out) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "10x", "" and "-1" are refused, 0 is accepted. out
    // changes only on success.
    if (ec != std::errc() || ptr != end || value < 0) return false;
    out = value;
    return true;
}

// Digits in the shape YYYY-MM-DD; the game checks that the day exists.
bool looksLikeDate(const std::string& text) {
    if (text.size() != 10) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Indexes 4 and 7 are the dashes of YYYY-MM-DD; the other eight must be digits.
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

} // namespace

// Joins the options with single spaces and no leading one. The size follows "-r" directly, as in
// "-r720x1280 -instant", and an empty size still passes a bare "-r" on.
std::string HostOptions::applicationCommandLine() const {
    std::string line;
    if (hasResolution) line = "-r" + resolution;
    if (instant) line += line.empty() ? "-instant" : " -instant";
    if (!configURL.empty()) line += (line.empty() ? "--config-url " : " --config-url ") + configURL;
    if (!onlineURL.empty()) line += (line.empty() ? "--online-url " : " --online-url ") + onlineURL;
    if (!date.empty()) line += (line.empty() ? "--date " : " --date ") + date;
    return line;
}

CommandLineResult parseCommandLine(const std::vector<std::string>& args) {
    HostOptions options;
    CommandLineResult result;
    // Returns a result whose options are still the defaults: they are copied in only at the very
    // end, so values parsed before the error are dropped.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInlineValue = false;
        // Only options with two dashes are split, and only at the first "=": "--script=a=b" gives
        // the value "a=b".
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        // The value of an option: after "=", or the next argument.
        auto takeValue = [&](std::string& out) {
            if (hasInlineValue) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            // Moving i on makes the loop skip the value. It is taken even when it begins with a
            // dash.
            out = args[++i];
            return true;
        };
        // Refuses both a missing value and an empty one, such as "--data=".
        auto takeNonEmpty = [&](std::string& out) { return takeValue(out) && !out.empty(); };

        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a wrong argument later still gives an error.
            options.help = true;
        } else if (arg == "--data") {
            if (!takeNonEmpty(options.dataDir)) return fail("--data needs a directory");
        } else if (arg == "--save-dir") {
            if (!takeNonEmpty(options.saveDir)) return fail("--save-dir needs a directory");
        } else if (arg == "--lang") {
            if (!takeNonEmpty(options.language)) return fail("--lang needs a language code, e.g. fr");
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--frames") {
            std::string value;
            if (!takeValue(value) || !parseFrameCount(value, options.frames))
                return fail("--frames needs a whole number of frames, 0 or more");
        } else if (arg == "--screenshot") {
            if (!takeNonEmpty(options.screenshot)) return fail("--screenshot needs a file name");
        } else if (arg == "--script") {
            if (!takeNonEmpty(options.script)) return fail("--script needs a file name");
        } else if (arg == "--script-from") {
            std::string value;
            // The parse comes first, so the test against 1 sees the new value; parseFrameCount
            // alone would let 0 through.
            if (!takeValue(value) || !parseFrameCount(value, options.scriptFrom) || options.scriptFrom < 1)
                return fail("--script-from needs a line number, 1 or more");
        } else if (arg == "--dev") {
            options.dev = true;
        } else if (arg == "--profile") {
            if (!takeNonEmpty(options.profile)) return fail("--profile needs a file name");
        } else if (arg == "--config-url" || arg == "--online-url") {
            // Binds to the field of whichever option was given, so both share the checks below.
            std::string& url = arg == "--config-url" ? options.configURL : options.onlineURL;
            if (!takeNonEmpty(url)) return fail(arg + " needs a URL");
            // The application finds its own options anywhere in its command line.
            if (url.find_first_of(" \t") != std::string::npos || url.find("-r") != std::string::npos ||
                url.find("-instant") != std::string::npos)
                return fail(arg + " cannot hold spaces, \"-r\" or \"-instant\"; use " +
                            (arg == "--config-url" ? "QUARN_CONFIG_URL" : "QUARN_ONLINE_URL"));
        } else if (arg == "--date") {
            if (!takeValue(options.date) || !looksLikeDate(options.date))
                return fail("--date needs a day written YYYY-MM-DD, e.g. 2026-12-26");
        } else if (arg == "-instant") {
            options.instant = true;
        } else if (arg == "-r") {
            // The application reads the size itself (unreadable sizes have a defined meaning there).
            options.hasResolution = true;
            // The next argument is the size unless it starts with a dash: in "-r --demo" the size
            // stays as it was and "--demo" is parsed as its own option.
            if (i + 1 < args.size() && args[i + 1].rfind('-', 0) != 0) options.resolution = args[++i];
        } else if (arg.rfind("-r", 0) == 0 && arg.rfind("--", 0) != 0) {
            options.hasResolution = true;
            // The joined form: "-r720x1280" gives "720x1280".
            options.resolution = arg.substr(2);
        } else {
            // Uses args[i] rather than arg, so the message shows the argument as typed, with any
            // "=value" part.
            return fail("unknown option: " + args[i]);
        }
    }
    // Checked after the loop, so with several "-r" options only the size that remains is judged.
    if (options.hasResolution && resolutionTooLarge(options.resolution))
        return fail("-r " + options.resolution + " is too large: at most " +
                    std::to_string(MAX_RESOLUTION_SIDE) + " pixels a side and " +
                    std::to_string(MAX_RESOLUTION_PIXELS) + " in all");
    // With --help the flag stays as given.
    if (!options.help && !options.headless && !options.script.empty())
        options.headless = true; // a script drives frames and input itself
    result.options = options;
    return result;
}

// The text is written by hand, not derived from the parser, so a new or changed option in
// parseCommandLine needs its line here too. Only the program name is filled in.
std::string usageText(const std::string& programName) {
    return "Usage: " + programName +
           " [options]\n"
           "\n"
           "  --help              show this text\n"
           "  --data DIR          resources root (default: ../data next to the program,\n"
           "                      or ../share/quarn when installed)\n"
           "  --save-dir DIR      where saves are written (default: $XDG_DATA_HOME/quarn/ or\n"
           "                      ~/.local/share/quarn/); created when missing\n"
           "  --lang CODE         language instead of the environment's, e.g. fr\n"
           "  -r WxH              window size in pixels, e.g. -r 720x1280\n"
           "  -instant            run as the instant edition\n"
           "  --headless          no window: fixed frame time of 1/60 s\n"
           "  --demo              run the engine demo scene instead of the game\n"
           "  --frames N          run N frames, then quit\n"
           "  --screenshot FILE   write the last frame as PNG when quitting\n"
           "  --script FILE       run a script of input and captures (implies --headless)\n"
           "  --script-from LINE  start the script at that line (a restarted program does)\n"
           "  --dev               developer tools (F1 lists their keys); also QUARN_DEV=1\n"
           "  --profile FILE      write the profiler's figures of every frame to a CSV file\n"
           "  --online-url URL    the game server: online account, boards, cloud saves and the\n"
           "                      configuration (default: $QUARN_ONLINE_URL; none: offline)\n"
           "  --config-url URL    base URL of the remote configuration alone (default:\n"
           "                      $QUARN_CONFIG_URL, else the game server; none: no request)\n"
           "  --date YYYY-MM-DD   the day of the daily level (default: $QUARN_DATE when set,\n"
           "                      else today in UTC)\n"
           "\n"
           "Exit status: 0 done, 1 failure at run time, 2 bad command line or script.\n";
}

} // namespace platform

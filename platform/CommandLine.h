#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the quarn program was asked to do.
// A frame (and each capture of it) is held in memory several times over; past an 8K screen the
// sizes are typos or attacks that would only exhaust memory.
constexpr long long MAX_RESOLUTION_SIDE = 8192;
constexpr long long MAX_RESOLUTION_PIXELS = 7680LL * 4320;

struct HostOptions {
    bool help = false;
    std::string dataDir;  // resources root; empty: next to the program
    std::string saveDir;  // writable directory; empty: the user's data directory
    std::string language; // e.g. "fr"; empty: from the environment
    bool hasResolution = false;
    std::string resolution; // the text given to -r, passed on to the application as it stands
    bool instant = false;
    bool headless = false;
    bool demo = false; // the engine demo instead of the game
    int frames = -1;   // -1: not given
    std::string screenshot;
    std::string script;
    int scriptFrom = 0;    // the script's first line to run (after a restart); 0: from the start
    std::string configURL; // the remote configuration's base URL; empty: the application's choice
    std::string onlineURL; // the game server's base URL; empty: offline, the local account
    std::string date;      // the calendar day of the daily level, "YYYY-MM-DD"; empty: the clock's
    bool dev = false;      // the developer tools (also QUARN_DEV=1)
    std::string profile;   // CSV of the profiler's figures for every frame; turns the tools on

    // The options the application reads itself, joined by spaces: "-rWxH" (the value directly after
    // the flag), "-instant", "--config-url URL", "--online-url URL" and "--date YYYY-MM-DD". Host paths are
    // left out so that nothing in them reads as an option.
    std::string applicationCommandLine() const;
};

struct CommandLineResult {
    std::optional<HostOptions> options; // empty when the arguments are unusable
    std::string error;                  // why, naming the offending argument
};

// `args` excludes the program name.
CommandLineResult parseCommandLine(const std::vector<std::string>& args);

std::string usageText(const std::string& programName);

} // namespace platform

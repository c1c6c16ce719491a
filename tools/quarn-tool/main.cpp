/*
 * Dispatches a command-line tool: the first argument is matched against a table of subcommands,
 * and the matching handler's return value becomes the exit status. The same table supplies the
 * usage text, so a new row makes a command both callable and listed.
 */
#include "tools/quarn-tool/Commands.h"

#include "engine/core/Log.h"
#include "tools/quarn-tool/ToolFiles.h"

#include <cstdio>
#include <cstring>

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* help;
};

// One line per subcommand.
const Command COMMANDS[] = {
    {"pack", RunPackCommand, "pack IN OUT           compress and scramble IN into a packed .kvz file"},
    {"unpack", RunUnpackCommand, "unpack IN OUT         decode a packed .kvz file"},
    {"scramble", RunScrambleCommand, "scramble IN OUT       scramble (or unscramble) a file byte by byte"},
    {"save-show", RunSaveShowCommand, "save-show FILE        check a save file and print its record"},
    {"save-write", RunSaveWriteCommand,
     "save-write JSON OUT   write a valid save file holding a JSON record"},
    {"csv-dump", RunCsvDumpCommand, "csv-dump FILE         print each CSV row as a JSON array of its cells"},
    {"levels", RunLevelsCommand, "levels ...            check or solve the levels file"},
    {"daily", RunDailyCommand, "daily YYYY-MM-DD      the daily level of that day and a shortest solution"},
};

// Returns 2 so that error paths can pass it straight on as the exit status; the help path ignores
// it and exits with 0.
int PrintUsage(FILE* out) {
    std::fprintf(out, "usage: quarn-tool COMMAND ARGS...\n");
    for (const Command& command : COMMANDS) {
        std::fprintf(out, "  %s\n", command.help);
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return PrintUsage(stderr);
    }
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    // Must stay ahead of the dispatch, so that setup is done before a handler runs; the usage and
    // help paths return without it.
    ToolFiles::Setup();
    for (const Command& command : COMMANDS) {
        if (std::strcmp(argv[1], command.name) == 0) {
            // Drops the program name, so the handler sees its own name as argv[0]: "quarn-tool
            // pack a b" arrives as argc 3 with "a" in argv[1].
            return command.run(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "quarn-tool: unknown command '%s'\n", engine::printable(argv[1]).c_str());
    return PrintUsage(stderr);
}

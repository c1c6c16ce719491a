// quarn-assets: builds the game's data from the text sources under assets/.
#include "tools/assets/app/Commands.h"

#include <cstdio>
#include <cstring>

namespace {

// A command's run gets only the arguments after its name, and its usage is the text after the
// program name.
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
};

// The table feeds both the dispatch and the usage listing in main, so a new row is enough to add a
// command to both.
const Command COMMANDS[] = {
    {"sheet", assets::RunSheet,
     "sheet --palette P --out DIR/1_0 [--copy DIR/instant_0] [--contact FILE --font FONT] SOURCES..."},
    {"font", assets::RunFont, "font --palette P --out DIR/fonts/eu SOURCE"},
    {"image", assets::RunImage, "image --palette P [--scale N] SOURCE OUT.png"},
    {"sound", assets::RunSound, "sound SOURCE OUT.ogg [--raw OUT.f32]"},
    {"check", assets::RunCheck, "check [--allow-missing FILE] [--stamp FILE] MANIFEST DATA_DIR"},
    {"contact-sheet", assets::RunContactSheet, "contact-sheet --palette P --font FONT --out FILE SOURCES..."},
    {"font-sheet", assets::RunFontSheet, "font-sheet --palette P --font FONT --loc CSV --out FILE"},
    {"mockups", assets::RunMockups, "mockups --palette P --font FONT --loc CSV --out DIR SOURCES..."},
};

} // namespace

int main(int argc, char** argv) {
    // For "quarn-assets font --palette P", argc is 4, so run receives a count of 2 and an array
    // that starts at "--palette".
    if (argc >= 2)
        for (const Command& c : COMMANDS)
            if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
    // Reached when no command was given or its name matched no row; both cases return 2.
    std::fprintf(stderr, "usage: quarn-assets COMMAND ...\n");
    for (const Command& c : COMMANDS)
        std::fprintf(stderr, "  %s\n", c.usage);
    return 2;
}

#include "tools/quarn-tool/Commands.h"

#include <cstdio>

// Stand-in until the levels subcommand is linked in; its own definition replaces this one.
__attribute__((weak)) int RunLevelsCommand(int, char**) {
    std::fprintf(stderr, "quarn-tool levels: not built\n");
    return 1;
}

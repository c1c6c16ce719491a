// quarn-server: the game's online back end (see --help, and docs/ONLINE.md and docs/DEPLOY.md).
#include "server/ServerOptions.h"
#include "server/ServerRun.h"

#include <cstdio>

int main(int argc, char** argv) {
    ServerOptions options;
    std::string error;
    if (!ServerOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "quarn-server: %s\n(quarn-server --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ServerOptions::HELP, stdout);
        return 0;
    }
    return RunServer(options);
}

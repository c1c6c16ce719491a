// quarn-config-server: serves the game's remote configuration from an operator's variants file.
//   quarn-config-server --port PORT --variants FILE [--listen ADDR] [--game SHORTNAME]
//                       [--turn-file FILE] [--max-seconds N]
// Listens on loopback unless --listen says otherwise. Port 0 takes a free port; the line
// "listening on ADDR:PORT" on standard output tells which. A port already in use is an error.
// It is the game server in its configuration-only mode, on the embedded store in the turn file
// (FILE.turn beside the variants file unless --turn-file says otherwise).
#include "server/ServerRun.h"
#include "tools/config-server/TurnFileStore.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

void Usage() {
    std::fprintf(stderr, "usage: quarn-config-server --port PORT --variants FILE [--listen ADDR] "
                         "[--game SHORTNAME] [--turn-file FILE] [--max-seconds N]\n");
}

bool ParseInt(const char* text, int& out, int min, int max) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && *text && out >= min && out <= max;
}

bool ParseOptions(int argc, char** argv, ServerOptions& options, std::optional<std::string>& turnFile) {
    options.listenPort = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--port") {
            if (!ParseInt(value, options.listenPort, 0, 65535)) return false;
        } else if (arg == "--variants") {
            options.variants = value;
        } else if (arg == "--listen") {
            options.listenAddress = value;
        } else if (arg == "--game") {
            options.game = value;
        } else if (arg == "--turn-file") {
            turnFile = value;
        } else if (arg == "--max-seconds") {
            if (!ParseInt(value, options.maxSeconds, 0, 1 << 30)) return false;
        } else {
            return false;
        }
    }
    return options.listenPort >= 0 && !options.variants.empty() && !options.game.empty() &&
           turnFile != options.variants;
}

} // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    std::optional<std::string> turnFile;
    if (!ParseOptions(argc, argv, options, turnFile)) {
        Usage();
        return 2;
    }
    // The answers are cheap and only a new player's turn waits on the store: one serving thread, as
    // the program always had, and a couple of store sessions for the turns.
    options.threads = 1;
    options.storeThreads = 2;
    // An empty --turn-file keeps the turn in memory.
    options.store = TurnFileStore(turnFile.value_or(options.variants + ".turn"));
    return RunServer(options, ServerMode::CONFIG_ONLY);
}

// quarn-config-server: serves the game's remote configuration from an operator's variants file.
//   quarn-config-server --port PORT --variants FILE [--listen ADDR] [--game SHORTNAME]
//                       [--turn-file FILE] [--max-seconds N]
// Listens on loopback unless --listen says otherwise. Port 0 takes a free port; the line
// "listening on ADDR:PORT" on standard output tells which. A port already in use is an error.
#include "server/ConnectionBound.h"
#include "server/http/HttpServer.h"
#include "tools/config-server/ConfigHttpHandler.h"
#include "tools/config-server/ConfigService.h"
#include "tools/config-server/VariantStore.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* DEFAULT_GAME = "qrn";

struct Options {
    std::string listen = "127.0.0.1";
    int port = -1;
    std::string variants;
    std::string game = DEFAULT_GAME;
    std::optional<std::string> turnFile;
    int maxSeconds = 0; // 0: runs until stopped
};

void Usage() {
    std::fprintf(stderr, "usage: quarn-config-server --port PORT --variants FILE [--listen ADDR] "
                         "[--game SHORTNAME] [--turn-file FILE] [--max-seconds N]\n");
}

bool ParseInt(const char* text, int& out, int min, int max) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && *text && out >= min && out <= max;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--port") {
            if (!ParseInt(value, options.port, 0, 65535)) return false;
        } else if (arg == "--variants") {
            options.variants = value;
        } else if (arg == "--listen") {
            options.listen = value;
        } else if (arg == "--game") {
            options.game = value;
        } else if (arg == "--turn-file") {
            options.turnFile = value;
        } else if (arg == "--max-seconds") {
            if (!ParseInt(value, options.maxSeconds, 0, 1 << 30)) return false;
        } else {
            return false;
        }
    }
    return options.port >= 0 && !options.variants.empty() && !options.game.empty();
}

std::atomic<HttpServer*> g_server{nullptr};

void OnStopSignal(int) {
    if (HttpServer* server = g_server.load()) server->Stop();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    VariantStore store(options.variants,
                       options.turnFile.value_or(VariantStore::DefaultTurnPath(options.variants)));
    if (!store.Refresh()) engine::log("variants: no good version yet; new players get no variant");
    ConfigService service(store, options.game, [] { return engine::Clock::utcSeconds(); });

    HttpServerOptions serverOptions;
    serverOptions.limits.maxConnections = ConnectionBound(serverOptions.limits.maxConnections);
    serverOptions.limits.maxBodyBytes = 65536; // read and dropped: the service only answers GET
    // The service reads and writes its files unguarded: one serving thread.
    serverOptions.threads = 1;
    HttpServer server(ConfigHttpHandler(service), serverOptions,
                      [](const HttpLogEntry& entry) { engine::log("%s", entry.Line().c_str()); });
    g_server = &server;

    std::string error;
    if (!server.Listen(options.listen, options.port, error)) {
        engine::log("%s", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", options.listen.c_str(), server.Port());
    std::fflush(stdout);

    std::optional<std::chrono::steady_clock::time_point> until;
    if (options.maxSeconds > 0)
        until = std::chrono::steady_clock::now() + std::chrono::seconds(options.maxSeconds);
    server.Run(until);
    g_server = nullptr;
    return 0;
}

// quarn-config-server: serves the game's remote configuration from an operator's variants file.
//   quarn-config-server --port PORT --variants FILE [--listen ADDR] [--game SHORTNAME]
//                       [--max-seconds N]
// Listens on loopback unless --listen says otherwise. Port 0 takes a free port; the line
// "listening on ADDR:PORT" on standard output tells which.
#include "tools/config-server/ConfigService.h"
#include "tools/config-server/VariantStore.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* DEFAULT_GAME = "qrn";

struct Options {
    std::string listen = "127.0.0.1";
    int port = -1;
    std::string variants;
    std::string game = DEFAULT_GAME;
    int maxSeconds = 0; // 0: runs until stopped
};

void Usage() {
    std::fprintf(stderr, "usage: quarn-config-server --port PORT --variants FILE [--listen ADDR] "
                         "[--game SHORTNAME] [--max-seconds N]\n");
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
        } else if (arg == "--max-seconds") {
            if (!ParseInt(value, options.maxSeconds, 0, 1 << 30)) return false;
        } else {
            return false;
        }
    }
    return options.port >= 0 && !options.variants.empty() && !options.game.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    VariantStore store(options.variants);
    if (!store.Refresh()) engine::log("variants: no good version yet; new players get no variant");
    ConfigService service(store, options.game, [] { return engine::Clock::utcSeconds(); });

    httplib::Server server;
    server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        ConfigService::Response answer = service.Handle(request.path, request.params);
        response.status = answer.status;
        response.set_content(reinterpret_cast<const char*>(answer.body.data()), answer.body.size(),
                             answer.status == 200 ? "application/octet-stream" : "text/plain");
        response.set_header("X-Config-Note", answer.note);
        // The web build's page fetches from another origin: the browser shows it the answer only so.
        response.set_header("Access-Control-Allow-Origin", "*");
    });
    // A browser's preflight, should a page send a header that needs one.
    server.Options(".*", [](const httplib::Request&, httplib::Response& response) {
        response.status = 204;
        response.set_header("Access-Control-Allow-Origin", "*");
        response.set_header("Access-Control-Allow-Methods", "GET");
        response.set_header("Access-Control-Allow-Headers", "*");
        response.set_header("Access-Control-Max-Age", "86400");
        response.set_header("X-Config-Note", "preflight");
    });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::string target = request.target.empty() ? request.path : request.target;
        auto note = response.get_header_value("X-Config-Note");
        engine::log("%s %s %s -> %d %s", request.remote_addr.c_str(), request.method.c_str(),
                    target.substr(0, 200).c_str(), response.status, note.c_str());
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content("internal error", "text/plain");
        });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.listen);
    } else if (!server.bind_to_port(options.listen, port)) {
        port = -1;
    }
    if (port < 0) {
        engine::log("cannot listen on %s:%d", options.listen.c_str(), options.port);
        return 1;
    }
    std::printf("listening on %s:%d\n", options.listen.c_str(), port);
    std::fflush(stdout);

    std::thread stopper;
    if (options.maxSeconds > 0) {
        stopper = std::thread([&server, seconds = options.maxSeconds] {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (std::chrono::steady_clock::now() < deadline && !server.is_running()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_until(deadline);
            server.stop();
        });
    }
    server.listen_after_bind();
    if (stopper.joinable()) stopper.join();
    return 0;
}

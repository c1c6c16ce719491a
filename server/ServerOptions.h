#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// quarn-server's command line.
struct ServerOptions {
    std::string data;  // --data DIR: the embedded store DIR/quarn.db
    std::string store; // --store URI: postgresql://... (or sqlite:PATH)
    std::string listenAddress = "127.0.0.1";
    int listenPort = 8080;
    std::string web;      // --web DIR: the web page's files on the same origin
    std::string variants; // --variants FILE
    std::string game = "qrn";
    std::string achievements;
    std::optional<std::string> date; // --date YYYY-MM-DD (or QUARN_DATE)
    std::vector<std::string> trustedProxies;
    int threads = 2;
    int storeThreads = 8;
    size_t storeQueue = 256;
    int statementTimeoutMs = 5000;
    size_t maxConnections = 1000;
    int maxSeconds = 0;
    std::string copyTo; // --copy-to URI: copy the store into that empty one, then exit
    bool help = false;

    // Fills the options from argv; false with `error` set for a bad command line.
    static bool Parse(int argc, char** argv, ServerOptions& options, std::string& error);
    static const char* HELP;
    // Without --achievements: an installed program's ../share/quarn-server/achievements.json.kvz,
    // else the build's data.
    static std::string DefaultAchievementsPath();
};

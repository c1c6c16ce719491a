/*
 * Turns the command line into a filled ServerOptions, or into one error message. Parse walks the
 * arguments as name and value pairs, checks numbers as it meets them, and leaves the rules that
 * span several options to the end, once the loop has seen everything. The environment stands in
 * only for a date the command line did not give. Finding the default achievements file is
 * separate: it looks beside the running program first and falls back to a path fixed at build
 * time.
 */
#include "server/ServerOptions.h"

#include "game/daily/CalendarDate.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

const char* ServerOptions::HELP = R"(usage: quarn-server (--data DIR | --store URI) [options]

The game's online back end: players and their devices, cloud saves, checked daily results,
leaderboards, achievements, analytics events and the game's remote configuration.

Storage (one of the two):
  --data DIR               embedded store: DIR/quarn.db (SQLite, created when missing)
  --store URI              postgresql://... or postgresql:///DBNAME for PostgreSQL over its local
                           socket (any number of server processes on one database), or sqlite:PATH

Network:
  --listen ADDR:PORT       where to listen (default 127.0.0.1:8080; port 0 takes a free port, and
                           the line "listening on ADDR:PORT" tells which)
  --trusted-proxy ADDR     a proxy in front (nginx) whose X-Forwarded-For names the client; repeat
                           for several
  --max-connections N      connections open at once (default 1000, bounded by the descriptor limit)
  --threads N              threads serving connections (default 2)

Game data:
  --web DIR                also serve the web page's files from DIR on the same origin; the page
                           is marked as this server's and plays online here
  --variants FILE          the operator's A/B variants file of the configuration path
  --game SHORTNAME         the game's short name in the configuration path (default qrn)
  --achievements FILE      the game's achievements file, packed (.json.kvz) or JSON (default:
                           ../share/quarn-server/achievements.json.kvz beside an installed
                           program, else the build's data)
  --date YYYY-MM-DD        the day the server takes as today, for tests (also QUARN_DATE)

Store work:
  --store-threads N        worker threads, one database session each (default 8)
  --store-queue N          store calls waiting at most; past it the answer is 503 (default 256)
  --statement-timeout MS   PostgreSQL's statement timeout (default 5000)

Moving the store:
  --copy-to URI            copy everything of the store (--data or --store) into the empty store
                           URI (postgresql://... or sqlite:PATH), then exit; the server is stopped
                           meanwhile

  --max-seconds N          stop after N seconds (tests)
  --help                   this text
)";

namespace {

// The whole text must be one decimal number: "80x", " 80", "+80" and the empty text are refused,
// and so is a value too large for int64_t. A number outside min..max has already been written to
// out when this returns false, so callers use out only after true.
bool Integer(const char* text, int64_t min, int64_t max, int64_t& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return *text && ec == std::errc() && ptr == end && out >= min && out <= max;
}

} // namespace

std::string ServerOptions::DefaultAchievementsPath() {
    std::error_code ec;
    // The link leads to the running executable whatever the working directory is. If it cannot be
    // read, the build's path is used instead.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the program: /opt/quarn/bin/quarn-server gives
        // /opt/quarn/share/quarn-server/achievements.json.kvz.
        const std::filesystem::path installed =
            program.parent_path().parent_path() / "share" / "quarn-server" / "achievements.json.kvz";
        // The overload taking ec returns false for a missing file instead of throwing, so a
        // program run from its build tree falls through to the build's path.
        if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
    }
    return QUARN_SERVER_ACHIEVEMENTS;
}

// On false, options may already hold the values read before the bad one, so a caller must not go
// on with them. A repeated option replaces its earlier value, except --trusted-proxy, which adds
// to a list.
bool ServerOptions::Parse(int argc, char** argv, ServerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Returns before the checks after the loop, so --help works without --data or --store. An
        // error in an earlier argument is still reported first.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return true;
        }
        // Each option except help takes a value, so this test can come before the name is known.
        // An unknown name in last place therefore ends here, which is why the message allows for
        // both cases.
        if (i + 1 >= argc) {
            error = name + " needs a value (or is unknown)";
            return false;
        }
        const char* value = argv[++i];
        int64_t number = 0;
        // Checks value against the option's range. On success the result is in number; on failure
        // error already names the option and its range, so the caller only returns false.
        auto integer = [&](int64_t min, int64_t max) {
            if (Integer(value, min, max, number)) return true;
            error = name + " takes a number from " + std::to_string(min) + " to " + std::to_string(max);
            return false;
        };
        if (name == "--data") {
            options.data = value;
        } else if (name == "--store") {
            options.store = value;
        } else if (name == "--listen") {
            const std::string text = value;
            // The last colon separates the port, because an IPv6 address has colons of its own:
            // "[::1]:8080" splits into "[::1]" and 8080.
            const size_t colon = text.rfind(':');
            if (colon == std::string::npos || !Integer(text.c_str() + colon + 1, 0, 65535, number)) {
                error = "--listen takes ADDR:PORT";
                return false;
            }
            options.listenAddress = text.substr(0, colon);
            // The brackets only mark off the address from the port, so "[::1]" is kept as "::1".
            if (options.listenAddress.size() > 2 && options.listenAddress.front() == '[')
                options.listenAddress = options.listenAddress.substr(1, options.listenAddress.size() - 2);
            options.listenPort = static_cast<int>(number);
        } else if (name == "--copy-to") {
            options.copyTo = value;
        } else if (name == "--web") {
            options.web = value;
        } else if (name == "--variants") {
            options.variants = value;
        } else if (name == "--game") {
            options.game = value;
        } else if (name == "--achievements") {
            options.achievements = value;
        } else if (name == "--date") {
            options.date = value;
        } else if (name == "--trusted-proxy") {
            options.trustedProxies.push_back(value);
        } else if (name == "--threads") {
            if (!integer(1, 64)) return false;
            options.threads = static_cast<int>(number);
        } else if (name == "--store-threads") {
            if (!integer(1, 256)) return false;
            options.storeThreads = static_cast<int>(number);
        } else if (name == "--store-queue") {
            if (!integer(1, 1 << 20)) return false;
            options.storeQueue = static_cast<size_t>(number);
        } else if (name == "--statement-timeout") {
            if (!integer(1, 3'600'000)) return false;
            options.statementTimeoutMs = static_cast<int>(number);
        } else if (name == "--max-connections") {
            if (!integer(1, 1'000'000)) return false;
            options.maxConnections = static_cast<size_t>(number);
        } else if (name == "--max-seconds") {
            if (!integer(0, 1 << 30)) return false;
            options.maxSeconds = static_cast<int>(number);
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    // Runs after the loop so that --date wins over QUARN_DATE wherever it stood. An empty variable
    // counts as unset.
    if (!options.date) {
        if (const char* environment = std::getenv("QUARN_DATE"); environment && *environment)
            options.date = environment;
    }
    // Covers both sources of the date. RunServer parses the same text again and dereferences the
    // result without a test, so it relies on this check.
    if (options.date && !CalendarDate::Parse(*options.date)) {
        error = "the date " + *options.date + " is not YYYY-MM-DD";
        return false;
    }
    // The two sides are equal when both options are given or neither is, and both cases are
    // refused. StoreFactory can then take a non-empty data to mean that store is unused.
    if (options.data.empty() == options.store.empty()) {
        error = "give --data DIR or --store URI (one of them)";
        return false;
    }
    return true;
}

/*
 * Starts the back end from its options and keeps it serving until a signal or a deadline ends the
 * run. The achievements, store pool, API context, routes and HTTP server are built in that order,
 * each from the ones before it, and a failure to load, open or listen ends the run with status 1.
 * With a copy target it moves the store's rows and returns without serving. The mode decides which
 * requests reach the API and how large their bodies may be.
 */
#include "server/ServerRun.h"

#include "server/ConnectionBound.h"
#include "server/api/Api.h"
#include "server/http/HttpServer.h"
#include "server/http/HttpMarkedPage.h"
#include "server/http/HttpStaticFiles.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

#include "engine/core/Log.h"
#include "game/daily/CalendarDate.h"
#include "tools/config-server/ConfigHttpAnswer.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

constexpr int64_t DAY_MS = 24 * 60 * 60 * 1000;
// The bound for a body that BodyLimit does not single out, 16384 bytes.
constexpr size_t MAX_JSON_BODY = 16 * 1024;
// The configuration front reads a body and drops it: it only answers GET.
constexpr size_t MAX_CONFIG_BODY = 64 * 1024;

// The way from the signal handler, which takes no context of its own, to the running server. Null
// until the server is built and again once Run has returned, so the handler tests it.
std::atomic<HttpServer*> g_server{nullptr};

void OnStopSignal(int) {
    if (HttpServer* server = g_server.load()) server->Stop();
}

int64_t RealNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A store by its URI: sqlite:PATH, else PostgreSQL's.
StorePool::Factory StoreAt(const std::string& uri, int statementTimeoutMs) {
    // Only this prefix selects SQLite. Any other text goes whole to PgStore, so a mistyped scheme
    // shows up as a PostgreSQL error.
    static const std::string SQLITE = "sqlite:";
    if (uri.compare(0, SQLITE.size(), SQLITE) == 0) {
        const std::string path = uri.substr(SQLITE.size());
        // The path is captured by value, because the factory can be called after this function's
        // arguments are gone, and more than once.
        return [path] { return std::make_unique<SqliteStore>(path); };
    }
    return [uri, statementTimeoutMs] { return std::make_unique<PgStore>(uri, statementTimeoutMs); };
}

// Parse lets through exactly one of data and store, so a non-empty data settles the choice. It is
// rewritten as a sqlite: URI so that both options go through StoreAt.
StorePool::Factory StoreFactory(const ServerOptions& options) {
    if (!options.data.empty())
        return StoreAt("sqlite:" + (std::filesystem::path(options.data) / SqliteStore::FILE_NAME).string(),
                       options.statementTimeoutMs);
    return StoreAt(options.store, options.statementTimeoutMs);
}

int CopyTo(const ServerOptions& options) {
    try {
        // The second pair of parentheses calls the factory at once: a copy needs one session on
        // each side and no pool.
        std::unique_ptr<Store> from = StoreFactory(options)();
        // A copy is one long read and write: no statement timeout.
        std::unique_ptr<Store> to = StoreAt(options.copyTo, 0)();
        const int64_t rows = CopyStore(*from, *to);
        std::printf("copied %lld rows from the %s store to the %s store\n", static_cast<long long>(rows),
                    from->Kind(), to->Kind());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "quarn-server: the copy failed (%s); the target is left as the failed batch found it\n",
                     e.what());
        return 1;
    }
}

// A request's body bound from its head: a cloud slot and an events batch are larger than the rest.
size_t BodyLimit(const HttpRequest& head, const ApiLimits& limits) {
    static const std::string SAVES = "/v1/me/saves/";
    // Only the upload of a slot gets the larger bound. Other methods on the same path stay at
    // MAX_JSON_BODY.
    if (head.method == "PUT" && head.path.compare(0, SAVES.size(), SAVES) == 0) return limits.maxSaveBytes;
    if (head.path == "/v1/events") return limits.maxEventsBytes;
    return MAX_JSON_BODY;
}

// An empty optional means the file could not be used, and RunServer then stops. The configuration
// mode returns an empty catalogue instead, which counts as success.
std::optional<AchievementCatalogue> LoadAchievements(const ServerOptions& options, ServerMode mode) {
    // The configuration path needs no achievements.
    if (mode == ServerMode::CONFIG_ONLY) return AchievementCatalogue();
    const std::string path =
        options.achievements.empty() ? ServerOptions::DefaultAchievementsPath() : options.achievements;
    std::string error;
    std::optional<AchievementCatalogue> achievements = AchievementCatalogue::Load(path, error);
    if (!achievements)
        engine::log("achievements: %s (give --achievements FILE)", error.c_str());
    else
        engine::log("achievements: %zu from %s", achievements->Size(), path.c_str());
    return achievements;
}

// Chooses who answers a request. The returned handlers keep references to api and context, so both
// must outlive the server that calls them; in RunServer they are declared before it and so
// destroyed after it.
HttpHandler Handler(Api& api, ApiContext& context, const ServerOptions& options, ServerMode mode) {
    HttpHandler handler = api.Handler();
    if (mode == ServerMode::CONFIG_ONLY) {
        // Only a GET of the exact configuration path reaches the API here. Everything else, API
        // paths included, gets the configuration front's answer.
        return [&context, handler](const HttpRequest& request, HttpDone done) {
            if (request.method == "GET" && request.path == context.Config().Path())
                return handler(request, std::move(done));
            done(ConfigFrontAnswer(request));
        };
    }
    if (options.web.empty()) return handler;
    auto files = std::make_shared<const HttpStaticFiles>(options.web);
    // The page itself is marked as this server's, so that it plays online on this origin.
    HttpHandler page = HttpMarkedPage::Mount(std::make_shared<const HttpMarkedPage>(files),
                                             HttpStaticFiles::Mount(files, handler));
    return [&api, page, handler](const HttpRequest& request, HttpDone done) {
        // The API is asked first, so a file in the web directory cannot take over one of its
        // paths.
        if (api.Owns(request.path)) return handler(request, std::move(done));
        page(request, std::move(done));
    };
}

} // namespace

// The options must have passed Parse, since the date is dereferenced here unchecked. The objects
// built below use one another and are destroyed in reverse order, so moving a declaration can
// leave a reference to something already gone.
int RunServer(const ServerOptions& options, ServerMode mode) {
    // Without this, writing to a connection the client has closed would kill the process; now the
    // write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    if (!options.copyTo.empty()) return CopyTo(options);
    if (!options.data.empty()) {
        std::error_code ec;
        // A directory that already exists is no error here, so a restart on the same data passes.
        std::filesystem::create_directories(options.data, ec);
        if (ec) {
            engine::log("cannot make the data directory %s: %s", options.data.c_str(), ec.message().c_str());
            return 1;
        }
    }
    std::optional<AchievementCatalogue> achievements = LoadAchievements(options, mode);
    if (!achievements) return 1;

    // --date moves the whole clock to that day, keeping the time of day, so the hour after midnight
    // behaves as it will on the day itself.
    int64_t offsetMs = 0;
    // DayNumber is used as days since the Unix epoch. The integer division cuts the present down
    // to its midnight: at 01:00 on day 20000, a date of day 20010 gives an offset of 10 days
    // (864000000 ms), and the clock reads 01:00 on day 20010.
    if (options.date)
        offsetMs = CalendarDate::Parse(*options.date)->DayNumber() * DAY_MS - RealNowMs() / DAY_MS * DAY_MS;

    std::unique_ptr<StorePool> pool;
    try {
        pool = std::make_unique<StorePool>(StoreFactory(options), static_cast<size_t>(options.storeThreads),
                                           options.storeQueue);
    } catch (const std::exception& e) {
        engine::log("store: %s", e.what());
        return 1;
    }
    ApiLimits limits;
    if (mode == ServerMode::CONFIG_ONLY) {
        // The configuration server never bounded an address: its answer is cheap, and a whole
        // carrier's players may share one address (a pipelining flood still gets every answer).
        limits.addressPerSecond = limits.addressBurst = std::numeric_limits<double>::infinity();
    }
    ApiContext context(
        *pool, [offsetMs] { return RealNowMs() + offsetMs; }, std::move(*achievements), options.variants,
        options.game, limits);
    // A failed first read is only logged: the server starts without variants.
    if (!options.variants.empty() && !context.Variants().Refresh())
        engine::log("variants: no good version of %s yet; new players get no variant",
                    options.variants.c_str());
    Api api(context);

    HttpServerOptions serverOptions;
    serverOptions.threads = options.threads;
    serverOptions.trustedProxies = options.trustedProxies;
    // The wanted count is only an upper end; the descriptor limit may lower it.
    serverOptions.limits.maxConnections = ConnectionBound(options.maxConnections);
    if (mode == ServerMode::CONFIG_ONLY) {
        serverOptions.limits.maxBodyBytes = MAX_CONFIG_BODY;
    } else {
        serverOptions.limits.maxBodyBytes = MAX_JSON_BODY;
        // Decides per request from its head, so only the paths BodyLimit names get more than the
        // general bound. The limits are captured by value.
        serverOptions.limits.bodyLimit = [limits](const HttpRequest& head) {
            return BodyLimit(head, limits);
        };
    }
    HttpServer server(Handler(api, context, options, mode), serverOptions,
                      [](const HttpLogEntry& entry) { engine::log("%s", entry.Line().c_str()); });
    // Set before Listen, so that a stop signal arriving from here on finds the server.
    g_server = &server;
    std::string error;
    if (!server.Listen(options.listenAddress, options.listenPort, error)) {
        engine::log("%s", error.c_str());
        return 1;
    }
    // The configuration server's log says where each line comes from; its store is its turn.
    if (mode == ServerMode::API) engine::log("store: %s", pool->Kind().c_str());
    // Port() is printed instead of the option, because port 0 asks for a free one. The flush
    // matters when stdout is a pipe or a file: the line would otherwise sit in the buffer while a
    // program waits for it.
    std::printf("listening on %s:%d\n", options.listenAddress.c_str(), server.Port());
    std::fflush(stdout);

    std::optional<std::chrono::steady_clock::time_point> until;
    // Zero leaves until empty, which means no deadline. The steady clock is not moved by --date or
    // by changes to the system time.
    if (options.maxSeconds > 0)
        until = std::chrono::steady_clock::now() + std::chrono::seconds(options.maxSeconds);
    server.Run(until);
    // Cleared before the server is destroyed at the end of this function, so a late signal finds
    // null instead of a dead object.
    g_server = nullptr;
    return 0;
}

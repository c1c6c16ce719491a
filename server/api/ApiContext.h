#pragma once

#include "server/api/AchievementCatalogue.h"
#include "server/api/RateLimiter.h"
#include "server/http/HttpMessage.h"
#include "server/store/StorePool.h"

#include "game/daily/CalendarDate.h"
#include "game/daily/DailyLevel.h"
#include "tools/config-server/ConfigService.h"
#include "tools/config-server/VariantStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The bounds of the API, tunable by the program's options.
struct ApiLimits {
    size_t maxSaveBytes = 256 * 1024;
    int32_t keptSaveVersions = 5;
    size_t maxEventsBytes = 64 * 1024;
    size_t maxEvents = 100;
    int64_t linkCodeMs = 10 * 60 * 1000;
    // Many players can share one address (a carrier's NAT, a school): its bucket is wide, and
    // each player's own is the narrow one.
    double addressPerSecond = 500, addressBurst = 5000;
    double tokenPerSecond = 5, tokenBurst = 60;
    // New players and link claims per address: cheap to ask, so they are counted apart. A class
    // or a café installing the game at once fits in the burst.
    double createPerSecond = 5, createBurst = 500;
    double claimPerSecond = 1.0 / 60, claimBurst = 10;
};

// What every handler shares: the store's workers, the clock, the game's data, the limits.
class ApiContext {
  public:
    using Clock = std::function<int64_t()>; // milliseconds since 1970, UTC
    // The store's counter of variants handed out, shared by every server process.
    static constexpr const char* VARIANT_TURN = VariantStore::TURN_COUNTER;

    ApiContext(StorePool& pool, Clock now, AchievementCatalogue achievements, const std::string& variantsPath,
               const std::string& gameShortName, ApiLimits limits = {});

    StorePool& Pool() { return _pool; }
    int64_t NowMs() const { return _now(); }
    const ApiLimits& Limits() const { return _limits; }
    const AchievementCatalogue& Achievements() const { return _achievements; }
    ConfigService& Config() { return _config; }
    VariantStore& Variants() { return _variants; }

    RateLimiter& ByAddress() { return _byAddress; }
    RateLimiter& ByToken() { return _byToken; }
    RateLimiter& Creations() { return _creations; }
    RateLimiter& Claims() { return _claims; }

    // A new player's variant: the next of the variants file's turn, 0 without variants.
    int32_t AssignVariant(Store& store);

    // The day's level, made once per day and kept (the generator and its proof take a while).
    std::shared_ptr<const DailyLevel> Daily(const CalendarDate& date);

    // Runs work on a store worker and answers what it returns. A full queue answers 503 with
    // Retry-After at once; a store failure (the database away) answers 503 as well, and the
    // client's retry finds the worker connected again.
    void OnStore(HttpDone done, std::function<HttpResponse(Store&)> work);

  private:
    StorePool& _pool;
    Clock _now;
    ApiLimits _limits;
    AchievementCatalogue _achievements;
    VariantStore _variants;
    ConfigService _config;
    RateLimiter _byAddress, _byToken, _creations, _claims;
    std::mutex _dailyMutex;
    std::map<int64_t, std::shared_ptr<const DailyLevel>> _daily;
};

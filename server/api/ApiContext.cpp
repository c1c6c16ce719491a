/*
 * Passes handlers' work to the store's worker threads and holds what they share. OnStore wraps the
 * work so that its return value, an exception derived from std::exception and a full queue each
 * become a response for the same callback. Daily answers from a small map of finished levels under
 * a mutex and builds a level when the map lacks it.
 */
#include "server/api/ApiContext.h"

#include "server/api/ApiJson.h"
#include "server/store/SqlConnection.h"

#include "engine/core/Log.h"

namespace {
// Days kept made: today, yesterday during its last hour, and a spare.
constexpr size_t KEPT_DAILY_LEVELS = 3;
constexpr int32_t RETRY_SECONDS = 1;
} // namespace

// Members are built in the order the header declares them, so _now and _variants exist before
// _config, which uses both. _config's clock is in seconds, the context's in milliseconds.
ApiContext::ApiContext(StorePool& pool, Clock now, AchievementCatalogue achievements,
                       const std::string& variantsPath, const std::string& gameShortName, ApiLimits limits)
    : _pool(pool), _now(std::move(now)), _limits(limits), _achievements(std::move(achievements)),
      _variants(variantsPath), _config(_variants, gameShortName, [this] { return _now() / 1000; }),
      _byAddress(limits.addressPerSecond, limits.addressBurst),
      _byToken(limits.tokenPerSecond, limits.tokenBurst),
      _creations(limits.createPerSecond, limits.createBurst),
      _claims(limits.claimPerSecond, limits.claimBurst) {}

int32_t ApiContext::AssignVariant(Store& store) {
    auto choice = _variants.Choose(0, [&] { return static_cast<uint64_t>(store.TakeCounter(VARIANT_TURN)); });
    return choice ? choice->id : 0;
}

std::shared_ptr<const DailyLevel> ApiContext::Daily(const CalendarDate& date) {
    const int64_t day = date.DayNumber();
    {
        std::lock_guard<std::mutex> lock(_dailyMutex);
        auto found = _daily.find(day);
        if (found != _daily.end()) return found->second;
    }
    // Made outside the lock so that a slow build does not hold up callers after another day. Two
    // threads may build the same day at once: emplace keeps the first, and the second returns its
    // own copy.
    auto level = std::make_shared<const DailyLevel>(DailyLevel::Make(date));
    std::lock_guard<std::mutex> lock(_dailyMutex);
    _daily.emplace(day, level);
    // The map is ordered by day number, so begin() is the oldest: with 10, 11 and 12 kept, adding
    // 13 drops 10. A level erased here lives on while a caller holds its pointer.
    while (_daily.size() > KEPT_DAILY_LEVELS)
        _daily.erase(_daily.begin());
    return level;
}

void ApiContext::OnStore(HttpDone done, std::function<HttpResponse(Store&)> work) {
    // Shared because two paths may need the callback: the queued work, and the refusal below when
    // Submit does not take it.
    auto shared = std::make_shared<HttpDone>(std::move(done));
    const bool queued = _pool.Submit([shared, work = std::move(work)](Store* store) {
        HttpResponse response;
        if (!store) {
            response =
                api::RetryLater(503, "store_unavailable", "the database cannot be reached", RETRY_SECONDS);
        } else {
            try {
                response = work(*store);
            } catch (const SqlError& e) {
                engine::log("store: %s", e.what());
                response = api::RetryLater(503, "store_unavailable", "the database failed; try again",
                                           RETRY_SECONDS);
            } catch (const std::exception& e) {
                engine::log("api: %s", e.what());
                response = api::Error(500, "internal", "internal error");
            }
        }
        (*shared)(std::move(response));
    });
    if (!queued) (*shared)(api::RetryLater(503, "busy", "the server is busy; try again", RETRY_SECONDS));
}

#pragma once

#include "platform/online/OnlineClient.h"

#include "kvlib/analytics/kvAnalyticsSink.h"

#include <json/json.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The analytics back end of the game server: the events the vendors' back ends get, in batches
// for POST /v1/events. An event reaches the durable queue within WRITE_SECONDS of play (one queue
// write for all the events of that while, so a kill loses at most that much), into the batch still
// filling; that batch is held back from the server until a minute has passed, the game goes to the
// background or quits, or it is full. `enabled` is the player's analytics setting: off, nothing is
// kept or sent.
class NetworkAnalytics : public kvAnalyticsSink {
  public:
    static constexpr double WRITE_SECONDS = 1;
    static constexpr double BATCH_SECONDS = 60;
    static constexpr size_t MAX_BATCH_EVENTS = 100;
    static constexpr size_t MAX_BATCH_BYTES = 60 * 1024;

    NetworkAnalytics(OnlineClient& client, std::string build, std::function<bool()> enabled);
    ~NetworkAnalytics() override;
    NetworkAnalytics(const NetworkAnalytics&) = delete;
    NetworkAnalytics& operator=(const NetworkAnalytics&) = delete;

    void Event(const std::string& name, const std::vector<kvAnalyticsParam>& params) override;
    void UserProperty(const std::string& name, const std::string& value) override;
    // Writes what waits and lets the batch go.
    void Flush() override;
    // Per frame: the events of the last WRITE_SECONDS to the queue, a batch let go every BATCH_SECONDS.
    void Update(double dt);

    // Events not on the disk yet.
    size_t Buffered() const { return _events.size(); }
    const std::string& Session() const { return _session; }
    // The queue's key of the batch still filling (held back from the server).
    const std::string& OpenBatch() const { return _openKey; }

  private:
    bool _Enabled() const { return !_enabled || _enabled(); }
    // The buffered events into the open batch (a new one when it is full).
    void _Write();
    void _NextBatch();
    std::string _BatchBody(const Json::Value& events) const;

    OnlineClient& _client;
    std::string _build;
    std::function<bool()> _enabled;
    std::string _session;
    std::map<std::string, std::string> _properties;
    std::vector<Json::Value> _events;
    double _sinceWrite = 0;
    double _sinceBatch = 0;
    uint64_t _batch = 0;
    std::string _openKey;
};

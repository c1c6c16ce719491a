#pragma once

#include "platform/online/OnlineClient.h"

#include "kvlib/analytics/kvAnalyticsSink.h"

#include <json/json.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The analytics back end of the game server: the events the vendors' back ends get, gathered into
// batches that go to the durable queue every minute, on going to the background and at quit, then
// to POST /v1/events. `enabled` is the player's analytics setting: off, nothing is kept or sent.
class NetworkAnalytics : public kvAnalyticsSink {
  public:
    static constexpr double BATCH_SECONDS = 60;
    static constexpr size_t MAX_BATCH_EVENTS = 100;
    static constexpr size_t MAX_BATCH_BYTES = 60 * 1024;

    NetworkAnalytics(OnlineClient& client, std::string build, std::function<bool()> enabled);

    void Event(const std::string& name, const std::vector<kvAnalyticsParam>& params) override;
    void UserProperty(const std::string& name, const std::string& value) override;
    void Flush() override;
    // Per frame: a batch every BATCH_SECONDS.
    void Update(double dt);

    size_t Buffered() const { return _events.size(); }
    const std::string& Session() const { return _session; }

  private:
    bool _Enabled() const { return !_enabled || _enabled(); }

    OnlineClient& _client;
    std::string _build;
    std::function<bool()> _enabled;
    std::string _session;
    std::map<std::string, std::string> _properties;
    std::vector<Json::Value> _events;
    double _sinceBatch = 0;
};

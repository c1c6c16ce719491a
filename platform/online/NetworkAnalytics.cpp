#include "platform/online/NetworkAnalytics.h"

#include "platform/online/OnlineJson.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <random>

namespace {

std::string NewSession() {
    std::random_device random;
    static const char* HEX = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i)
        id += HEX[random() % 16];
    return id;
}

// Event names as the server takes them: lower-case letters, digits and '_'.
bool IsEventName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

} // namespace

NetworkAnalytics::NetworkAnalytics(OnlineClient& client, std::string build, std::function<bool()> enabled)
    : _client(client), _build(std::move(build)), _enabled(std::move(enabled)), _session(NewSession()) {}

void NetworkAnalytics::Event(const std::string& name, const std::vector<kvAnalyticsParam>& params) {
    if (!_Enabled()) {
        _events.clear();
        return;
    }
    if (!IsEventName(name)) return;
    Json::Value event(Json::objectValue);
    event["name"] = name;
    event["time_ms"] = Json::Int64(engine::Clock::utcSeconds() * 1000);
    Json::Value values(Json::objectValue);
    for (const kvAnalyticsParam& param : params) {
        if (const auto* text = std::get_if<std::string>(&param.value))
            values[param.name] = *text;
        else if (const auto* whole = std::get_if<int64_t>(&param.value))
            values[param.name] = Json::Int64(*whole);
        else if (const auto* number = std::get_if<double>(&param.value))
            values[param.name] = *number;
    }
    event["params"] = values;
    _events.push_back(std::move(event));
    // A long session offline still makes batches the server takes.
    if (_events.size() >= MAX_BATCH_EVENTS) Flush();
}

void NetworkAnalytics::UserProperty(const std::string& name, const std::string& value) {
    _properties[name] = value;
}

void NetworkAnalytics::Flush() {
    _sinceBatch = 0;
    if (!_Enabled()) {
        _events.clear();
        return;
    }
    size_t next = 0;
    while (next < _events.size()) {
        Json::Value batch(Json::objectValue);
        batch["session"] = _session;
        batch["build"] = _build;
        Json::Value properties(Json::objectValue);
        for (const auto& [name, value] : _properties)
            properties[name] = value;
        batch["user_properties"] = properties;
        Json::Value list(Json::arrayValue);
        size_t bytes = 0;
        while (next < _events.size() && list.size() < MAX_BATCH_EVENTS) {
            const size_t size = OnlineJson::Write(_events[next]).size();
            if (!list.empty() && bytes + size > MAX_BATCH_BYTES) break;
            bytes += size;
            list.append(_events[next++]);
        }
        batch["events"] = list;
        OnlineRecord record{0, "events", "POST", "/v1/events", OnlineJson::Write(batch), "", {}, false};
        if (!_client.Enqueue(std::move(record)))
            engine::log("online: a batch of analytics events could not be queued");
    }
    _events.clear();
}

void NetworkAnalytics::Update(double dt) {
    _sinceBatch += dt;
    if (_sinceBatch >= BATCH_SECONDS) Flush();
}

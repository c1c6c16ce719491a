/*
 * Gathers analytics events in memory and packs them into JSON batches that wait as records in the
 * client's queue. A batch grows by being read back from the queue, extended and put back under the
 * same key. The hold given to the client compares each record with the current open key, so moving
 * on to a new key is what releases the old batch. Update has to run for time to count; without it
 * only a full buffer, a changed property or Flush writes anything.
 */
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
    : _client(client), _build(std::move(build)), _enabled(std::move(enabled)), _session(NewSession()) {
    _NextBatch();
    _client.SetHold(
        [this](const OnlineRecord& record) { return record.kind == "events" && record.key == _openKey; });
}

NetworkAnalytics::~NetworkAnalytics() {
    // The hold captures this object, so it must not outlive it.
    _client.SetHold(nullptr);
}

void NetworkAnalytics::_NextBatch() {
    // The session in the key keeps batches left over from an earlier run from matching the open
    // key, so those are not held.
    _openKey = "events:" + _session + ":" + std::to_string(++_batch);
    _sinceBatch = 0;
}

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
    if (_events.empty()) _sinceWrite = 0;
    _events.push_back(std::move(event));
    // A burst of events still makes batches the server takes.
    if (_events.size() >= MAX_BATCH_EVENTS) _Write();
}

void NetworkAnalytics::UserProperty(const std::string& name, const std::string& value) {
    auto found = _properties.find(name);
    if (found != _properties.end() && found->second == value) return;
    // A batch carries one set of properties: the events before the change keep theirs.
    _Write();
    // _BatchBody puts the current properties on the whole list, so the open batch must be left
    // before they change.
    _NextBatch();
    _properties[name] = value;
}

std::string NetworkAnalytics::_BatchBody(const Json::Value& events) const {
    Json::Value batch(Json::objectValue);
    batch["session"] = _session;
    batch["build"] = _build;
    Json::Value properties(Json::objectValue);
    for (const auto& [name, value] : _properties)
        properties[name] = value;
    batch["user_properties"] = properties;
    batch["events"] = events;
    return OnlineJson::Write(batch);
}

void NetworkAnalytics::_Write() {
    _sinceWrite = 0;
    if (!_Enabled()) {
        _events.clear();
        return;
    }
    size_t next = 0;
    while (next < _events.size()) {
        Json::Value list(Json::arrayValue);
        // Start from the size of a batch without events; an open record's real size takes its
        // place below.
        size_t bytes = _BatchBody(list).size();
        if (const OnlineRecord* open = _client.Queue().FindKey(_openKey)) {
            std::optional<Json::Value> body =
                OnlineJson::ReadObject(std::vector<uint8_t>(open->body.begin(), open->body.end()));
            // A record that cannot be read is left as it is; the new key has none, so the next
            // pass starts empty.
            if (!body || !(*body)["events"].isArray()) {
                _NextBatch();
                continue;
            }
            list = (*body)["events"];
            bytes = open->body.size();
        }
        const size_t before = list.size();
        while (next < _events.size() && list.size() < MAX_BATCH_EVENTS) {
            // One byte more for the comma: at 61,400 bytes, an event of 50 makes 61,451, over the
            // limit of 61,440, and waits for the next batch.
            const size_t size = OnlineJson::Write(_events[next]).size() + 1;
            // An event too big for the limit still goes into an empty list, or the loop would not
            // end.
            if (!list.empty() && bytes + size > MAX_BATCH_BYTES) break;
            bytes += size;
            list.append(_events[next++]);
        }
        if (list.size() == before) {
            // Full: it goes, and the events start the next one.
            _NextBatch();
            continue;
        }
        OnlineRecord record{0, "events", "POST", "/v1/events", _BatchBody(list), _openKey, {}, false};
        if (!_client.EnqueueReplacing(std::move(record)))
            engine::log("online: a batch of analytics events could not be queued");
        if (list.size() >= MAX_BATCH_EVENTS) _NextBatch();
    }
    _events.clear();
}

void NetworkAnalytics::Flush() {
    _Write();
    _NextBatch();
}

// The batch time runs from the last new key, not from the first event: an event at 50 s may leave
// at 60.
void NetworkAnalytics::Update(double dt) {
    _sinceBatch += dt;
    if (!_events.empty()) {
        _sinceWrite += dt;
        if (_sinceWrite >= WRITE_SECONDS) _Write();
    }
    if (_sinceBatch >= BATCH_SECONDS) Flush();
}

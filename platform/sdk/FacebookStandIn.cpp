/*
 * Stores each Facebook event under the lock twice, in memory for events(), which returns a copy,
 * and as a recorded JSON line; an unexpected name only adds a flag and is still kept.
 */
#include "platform/sdk/FacebookStandIn.h"

namespace platform {

FacebookStandIn::FacebookStandIn(std::shared_ptr<JsonLinesFile> file)
    : StandIn(std::move(file), "Facebook") {}

void FacebookStandIn::logEvent(const std::string& name, const std::string& value) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> flags;
    if (name != "complete_level" && name != "ad_show" && name != "complete_tuto")
        flags.push_back("unknown event " + name);
    _events.push_back({name, value});
    _record(JsonLine().add("event", name).add("value", value), flags);
}

std::vector<FacebookStandIn::Event> FacebookStandIn::events() const {
    std::lock_guard lock(_mutex);
    return _events;
}

} // namespace platform

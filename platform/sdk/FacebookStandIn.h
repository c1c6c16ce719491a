#pragma once

#include "platform/sdk/StandIn.h"

namespace platform {

// The desktop Facebook SDK behind the bridge's "facebook" message: records each event.
class FacebookStandIn : public StandIn {
  public:
    struct Event {
        std::string name;
        std::string value;
        bool operator==(const Event&) const = default;
    };

    explicit FacebookStandIn(std::shared_ptr<JsonLinesFile> file);

    // Names other than "complete_level", "ad_show" and "complete_tuto" are recorded and flagged.
    void logEvent(const std::string& name, const std::string& value);
    std::vector<Event> events() const;

  private:
    std::vector<Event> _events;
};

} // namespace platform

#pragma once

#include "platform/sdk/StandIn.h"

#include "kvlib/analytics/kvFirebaseAnalyticsSDK.h"

#include <map>

namespace platform {

// The desktop Firebase Analytics: records every call in order, with typed parameters.
class FirebaseAnalyticsStandIn : public kvFirebaseAnalyticsSDK, public StandIn {
  public:
    struct Event {
        std::string name;
        std::vector<kvAnalyticsParam> params;
    };

    // logEvents: also one log line per event.
    explicit FirebaseAnalyticsStandIn(std::shared_ptr<JsonLinesFile> file, bool logEvents = false);

    void Initialize(kvFirebaseApp& app) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetCurrentScreen(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<kvAnalyticsParam>& params) override;

    bool initialized() const;
    std::vector<Event> events() const;
    // Every call's name, in order ("initialize", "set_user_property", ...).
    std::vector<std::string> calls() const;
    // The latest value of each user property.
    std::map<std::string, std::string> userProperties() const;
    std::vector<std::string> screens() const;

  private:
    std::vector<std::string> _notReadyFlag() const;

    bool _logEvents;
    bool _initialized = false;
    std::vector<Event> _events;
    std::vector<std::string> _calls;
    std::map<std::string, std::string> _userProperties;
    std::vector<std::string> _screens;
};

} // namespace platform

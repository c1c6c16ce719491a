#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class kvFirebaseApp;

// One typed parameter of a Firebase event.
struct kvAnalyticsParam {
    std::string name;
    std::variant<std::string, int64_t, double> value;

    bool operator==(const kvAnalyticsParam&) const = default;
};

// The calls the analytics service makes into the Firebase Analytics SDK, on the main thread.
class kvFirebaseAnalyticsSDK {
  public:
    static constexpr size_t MAX_EVENT_PARAMS = 4;

    virtual ~kvFirebaseAnalyticsSDK() = default;
    virtual void Initialize(kvFirebaseApp& app) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    // No screen class.
    virtual void SetCurrentScreen(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<kvAnalyticsParam>& params) = 0;
};

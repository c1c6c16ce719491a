#pragma once

#include "kvlib/analytics/kvFirebaseAnalyticsSDK.h"

#include <string>
#include <vector>

// A back end beside the vendors' that takes the same events and user properties as Firebase does
// (the game server's). Main thread.
class kvAnalyticsSink {
  public:
    virtual ~kvAnalyticsSink() = default;
    virtual void Event(const std::string& name, const std::vector<kvAnalyticsParam>& params) = 0;
    virtual void UserProperty(const std::string& name, const std::string& value) = 0;
    // Going to the background or quitting: nothing may wait in memory any more.
    virtual void Flush() {}
};

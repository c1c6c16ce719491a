#pragma once

#include <string>

// The part of analytics that the framework's core services report to. The analytics service
// implements it and installs itself while it exists; the core stays free of the analytics module.
class kvAnalyticsReporter {
  public:
    virtual ~kvAnalyticsReporter() = default;

    // An event with no parameter (empty key) or one text parameter.
    virtual void ReportEvent(const std::string& name, const std::string& key = {},
                             const std::string& value = {}) = 0;

    // The game goes to the background (or is about to end): what waits in batches goes out.
    virtual void Flush() {}

    // The analytics service, when one exists.
    static kvAnalyticsReporter* Get() { return _instance; }

  protected:
    static void _SetInstance(kvAnalyticsReporter* reporter) { _instance = reporter; }

  private:
    static inline kvAnalyticsReporter* _instance = nullptr;
};

#pragma once

#include <string>
#include <vector>

// The calls the analytics service makes into the GameAnalytics SDK, on the main thread.
class kvGameAnalyticsSDK {
  public:
    enum ProgressionStatus { PROGRESSION_START, PROGRESSION_COMPLETE, PROGRESSION_FAIL };
    // Custom dimensions are numbered 1 to 3.
    static constexpr int CUSTOM_DIMENSIONS = 3;

    virtual ~kvGameAnalyticsSDK() = default;
    // Hands the SDK the platform's process and activity (a no-op where there are none).
    virtual void AttachPlatform() = 0;
    virtual void SetEnabledInfoLog(bool enabled) = 0;
    virtual void SetEnabledVerboseLog(bool enabled) = 0;
    virtual void ConfigureAvailableCustomDimensions(int dimension,
                                                    const std::vector<std::string>& values) = 0;
    virtual void ConfigureBuild(const std::string& build) = 0;
    virtual void Initialize(const std::string& gameKey, const std::string& secretKey) = 0;
    virtual void SetCustomDimension(int dimension, const std::string& value) = 0;
    virtual void AddDesignEvent(const std::string& eventId) = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                     const std::string& progression02, const std::string& progression03,
                                     int score) = 0;
};

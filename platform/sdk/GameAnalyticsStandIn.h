#pragma once

#include "platform/sdk/StandIn.h"

#include "kvlib/analytics/kvGameAnalyticsSDK.h"

#include <array>

namespace platform {

// The desktop GameAnalytics: records every call in order. Flags a custom dimension value outside
// the configured list and events before initialize. The keys are checked for their form only and
// never written anywhere.
class GameAnalyticsStandIn : public kvGameAnalyticsSDK, public StandIn {
  public:
    struct Progression {
        ProgressionStatus status;
        std::string progression01, progression02, progression03;
        int score;
        bool operator==(const Progression&) const = default;
    };

    explicit GameAnalyticsStandIn(std::shared_ptr<JsonLinesFile> file);

    void AttachPlatform() override;
    void SetEnabledInfoLog(bool enabled) override;
    void SetEnabledVerboseLog(bool enabled) override;
    void ConfigureAvailableCustomDimensions(int dimension, const std::vector<std::string>& values) override;
    void ConfigureBuild(const std::string& build) override;
    void Initialize(const std::string& gameKey, const std::string& secretKey) override;
    void SetCustomDimension(int dimension, const std::string& value) override;
    void AddDesignEvent(const std::string& eventId) override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02, const std::string& progression03,
                             int score) override;

    static const char* statusName(ProgressionStatus status);
    // "32 hexadecimal digits" style descriptions of what a key looks like, not what it is.
    static std::string describeKey(const std::string& key, size_t digits);

    bool initialized() const;
    std::vector<std::string> calls() const;
    std::vector<std::string> designEvents() const;
    std::vector<Progression> progressionEvents() const;
    std::string build() const;
    bool infoLog() const;
    bool verboseLog() const;
    // Dimensions 1 to 3; empty outside.
    std::vector<std::string> availableValues(int dimension) const;
    std::string customDimension(int dimension) const;

  private:
    static bool _isDimension(int dimension) { return dimension >= 1 && dimension <= CUSTOM_DIMENSIONS; }
    std::vector<std::string> _eventFlags() const;

    bool _initialized = false;
    bool _infoLog = true;
    bool _verboseLog = true;
    std::string _build;
    std::vector<std::string> _calls;
    std::vector<std::string> _designEvents;
    std::vector<Progression> _progressions;
    std::array<std::vector<std::string>, CUSTOM_DIMENSIONS> _available;
    std::array<std::string, CUSTOM_DIMENSIONS> _dimensions;
};

} // namespace platform

#pragma once

#include "kvlib/ads/kvAdBase.h"

#include "kvlib/core/kvManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The ad units of the application: created at install, updated every frame.
class kvAds : public kvManager {
  public:
    using EventFunction = std::function<void(kvAdsEvent event, kvAdType type)>;

    // Build configuration; an empty id leaves its unit disabled.
    static inline std::string AdMobId;
    static inline std::string InterstitialId;
    static inline std::string RewardedId;
    static inline std::string BannerId;

    static kvAds* Get() { return _instance; }

    kvAds();
    ~kvAds() override;
    kvAds(const kvAds&) = delete;
    kvAds& operator=(const kvAds&) = delete;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    // The unit of a type; may be null (no rewarded unit is created).
    kvAdBase* Ad(kvAdType type) const;
    void SetAppMuted(bool muted);
    bool UICallback(const std::string& event);
    void DEBUG_CycleForceAdState() {}

    void SetEventFunction(EventFunction function) { _eventFunction = std::move(function); }
    const EventFunction& GetEventFunction() const { return _eventFunction; }

  private:
    static inline kvAds* _instance = nullptr;

    EventFunction _eventFunction;
    std::unique_ptr<kvAdBase> _rewarded;
    std::unique_ptr<kvAdBase> _interstitial;
    std::unique_ptr<kvAdBase> _banner;
    std::vector<kvAdBase*> _units;
};

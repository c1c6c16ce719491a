#pragma once

#include "kvlib/ads/kvAdTypes.h"
#include "kvlib/core/kvManager.h"

#include <functional>
#include <string>

class AdsSaveData;
class kvAds;

// The interstitial pacing: at most a configured number a day, no sooner than a configured time
// after the previous one, preloaded a minute before it is due. The counters live in the save.
class Ads : public kvManager {
  public:
    using Function = std::function<void()>;
    static constexpr int32_t PRELOAD_ADVANCE = -60;

    static Ads* Get() { return _instance; }

    // data: the counters to use; none means the save record's.
    explicit Ads(AdsSaveData* data = nullptr);
    ~Ads() override;
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;

    // Connects the save's sound toggle to the ad units' muting.
    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    bool WantToPlayInterstitial() const;
    bool PlayInterstitialIfAvailable(Function onClosed);
    // The event function the application gives the ad service.
    static void AdsCallback(kvAdType type, kvAdsEvent event, kvAds* ads);

    void SetRewardFunction(Function function) { _rewardFunction = std::move(function); }
    bool HasInterstitialClosedFunction() const { return static_cast<bool>(_interstitialClosed); }

    bool _InterstitialsConditionsAreMet(int32_t advance) const;
    int32_t _SecondsPlayed() const;
    static int32_t _GetDay();

  private:
    AdsSaveData* _Data() const;
    static int32_t _Param(const std::string& key);

    static inline Ads* _instance = nullptr;

    AdsSaveData* _data;
    Function _rewardFunction;
    Function _interstitialClosed;
};

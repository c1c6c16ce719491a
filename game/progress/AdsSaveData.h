#pragma once

#include "kvlib/save/kvSerializable.h"

#include "engine/core/Geometry.h"

#include <cstdint>

// The ad pacing counters kept in the save: the daily counts belong to CurrentDay, the time since
// the last interstitial counts all application time.
class AdsSaveData : public kvSerializable {
  public:
    AdsSaveData();
    AdsSaveData(const AdsSaveData&) = default;
    AdsSaveData& operator=(const AdsSaveData&) = default;

    // Every counter back to 0, the banner rectangle empty.
    void Reset();
    // One interstitial shown now.
    void InterstitialViewed();

    int32_t CurrentDay = 0; // local day of the year, 0 to 365
    int32_t InterstitialAdsViewedToday = 0;
    int32_t RewardedAdsViewedToday = 0;
    int32_t LevelsSinceLastAd = 0;
    float TimeSinceLastAd = 0;
    engine::Rect BannerBoundingBox; // screen pixels
};

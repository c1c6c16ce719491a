/*
 * Holds the ad counters and registers them as save fields, the banner rectangle as four separate
 * numbers. The constructor resets the values before it registers them.
 */
#include "game/progress/AdsSaveData.h"

AdsSaveData::AdsSaveData() {
    Reset();
    _AddField("CurrentDay", CurrentDay);
    _AddField("InterstitialAdsViewedToday", InterstitialAdsViewedToday);
    _AddField("RewardedAdsViewedToday", RewardedAdsViewedToday);
    _AddField("LevelsSinceLastAd", LevelsSinceLastAd);
    _AddField("TimeSinceLastAd", TimeSinceLastAd);
    _AddField("BannerBoundingBox.origin.x", BannerBoundingBox.origin.x);
    _AddField("BannerBoundingBox.origin.y", BannerBoundingBox.origin.y);
    _AddField("BannerBoundingBox.size.width", BannerBoundingBox.size.width);
    _AddField("BannerBoundingBox.size.height", BannerBoundingBox.size.height);
}

void AdsSaveData::Reset() {
    CurrentDay = 0;
    InterstitialAdsViewedToday = 0;
    RewardedAdsViewedToday = 0;
    LevelsSinceLastAd = 0;
    TimeSinceLastAd = 0;
    BannerBoundingBox = engine::Rect();
}

// Counts the ad for the day and restarts both measures of distance since the last one, levels and
// time. The rewarded count is left alone.
void AdsSaveData::InterstitialViewed() {
    ++InterstitialAdsViewedToday;
    LevelsSinceLastAd = 0;
    TimeSinceLastAd = 0;
}

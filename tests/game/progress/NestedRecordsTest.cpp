/*
 * Tests two small records held inside the save: the ad counters with the banner rectangle, and the
 * configuration parameters. The counters are changed, reset or written to JSON and read back,
 * while Merge combines saved parameters with received ones against a table of known keys.
 */
#include "game/progress/AdsSaveData.h"
#include "game/progress/ConfigData.h"

#include "kvlib/save/kvSerializer.h"

#include <gtest/gtest.h>

#include <string>

TEST(AdsSaveDataTest, AnInterstitialRestartsTheSpacingAndCountsForTheDay) {
    AdsSaveData ads;
    ads.CurrentDay = 200;
    ads.InterstitialAdsViewedToday = 2;
    ads.RewardedAdsViewedToday = 1;
    ads.LevelsSinceLastAd = 4;
    ads.TimeSinceLastAd = 130;
    ads.InterstitialViewed();
    EXPECT_EQ(ads.InterstitialAdsViewedToday, 3);
    EXPECT_EQ(ads.LevelsSinceLastAd, 0);
    EXPECT_EQ(ads.TimeSinceLastAd, 0.0f);
    // The day and the rewarded count belong to other events and stay as they were.
    EXPECT_EQ(ads.CurrentDay, 200);
    EXPECT_EQ(ads.RewardedAdsViewedToday, 1);
}

TEST(AdsSaveDataTest, ResetClearsEveryCounterAndTheBanner) {
    AdsSaveData ads;
    // The serialized text stands for all saved fields at once, so Reset can be checked by one
    // comparison.
    const std::string fresh = kvSerializer::Serialize(ads);
    ads.CurrentDay = 12;
    ads.InterstitialAdsViewedToday = 1;
    ads.RewardedAdsViewedToday = 1;
    ads.LevelsSinceLastAd = 1;
    ads.TimeSinceLastAd = 5;
    ads.BannerBoundingBox = engine::Rect(1, 2, 3, 4);
    // Makes sure the changes show in the text; otherwise the comparison after Reset would prove
    // nothing.
    ASSERT_NE(kvSerializer::Serialize(ads), fresh);
    ads.Reset();
    EXPECT_EQ(kvSerializer::Serialize(ads), fresh);
    EXPECT_EQ(ads.BannerBoundingBox.size.width, 0.0f);
}

TEST(AdsSaveDataTest, TheBannerRectangleIsSavedByComponent) {
    AdsSaveData ads;
    ads.BannerBoundingBox = engine::Rect(10, 20, 300, 50);
    AdsSaveData read;
    kvSerializer::Unserialize(kvSerializer::Serialize(ads), read);
    EXPECT_EQ(read.BannerBoundingBox.origin.x, 10.0f);
    EXPECT_EQ(read.BannerBoundingBox.origin.y, 20.0f);
    EXPECT_EQ(read.BannerBoundingBox.size.width, 300.0f);
    EXPECT_EQ(read.BannerBoundingBox.size.height, 50.0f);
}

TEST(ConfigDataTest, MergeTakesOnlyKeysTheGameKnows) {
    // The defaults serve as the list of accepted keys; their zeros are not copied, so _ID_ADS
    // keeps its saved 1.
    const ConfigData::Params defaults = {{"_ID_ADS", 0}, {"INTERSTITIAL_ADS_PER_DAY", 0}};
    ConfigData saved;
    saved.params = {{"_ID_ADS", 1}, {"LEVELS_PLAYED_BETWEEN_ADS", 7}};
    ConfigData received;
    received.params = {{"INTERSTITIAL_ADS_PER_DAY", 3}, {"UNKNOWN", 9}};
    saved.Merge(received, defaults);
    // Received keys overwrite, unknown ones are dropped, and keys already saved stay.
    EXPECT_EQ(saved.params,
              (ConfigData::Params{
                  {"INTERSTITIAL_ADS_PER_DAY", 3}, {"LEVELS_PLAYED_BETWEEN_ADS", 7}, {"_ID_ADS", 1}}));
    saved.Clear();
    EXPECT_TRUE(saved.params.empty());
}

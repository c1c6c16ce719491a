/*
 * Checks when an interstitial is loaded, shown and counted, from the saved configuration through
 * the pacing and the ad service to a network that moves only when told. A test sets the parameters
 * and the saved counters, lets time pass with Frame or Run, and then wins a level to see whether
 * an ad comes up. The last test stands outside the fixture because it needs to create its own Ads
 * objects.
 */
#include "game/ads/Ads.h"
#include "game/config/Config.h"
#include "game/progress/AdsSaveData.h"
#include "game/progress/SaveServices.h"

#include "kvlib/ads/kvAdAdMobFirebase.h"
#include "kvlib/ads/kvAds.h"
#include "platform/ads/DesktopAdNetwork.h"

#include "tests/kvlib/analytics/AnalyticsTestSupport.h"
#include "tests/kvlib/core/PlatformTestSupport.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

namespace {

// 2023-11-14 22:13:20 UTC: the next local day (UTC zone) begins 6400 seconds later.
constexpr int64_t START = 1'700'000'000;
constexpr double TO_MIDNIGHT = 6400;

// The pacing over the real ad service and the desktop network in manual mode, with a manual
// clock and the configuration started on a saved record.
class AdsPacing : public ::testing::Test {
  protected:
    AdsPacing() {
        kvAnalytics::PROPERTIES.clear();
        Config::Init();
        config.Start(configSaved);
        kvAds::AdMobId = "app";
        // The unit ids and the SDK pointer are static, so they are set before Install and taken
        // back in the destructor; otherwise they would carry over into the next test.
        kvAds::InterstitialId = "interstitial-unit";
        kvAdAdMobFirebase::SetSDK(&network);
        network.SetAdDuration(5);
        // The service reports the event first and the type second, while AdsCallback takes them
        // the other way round.
        ads.SetEventFunction([](kvAdsEvent event, kvAdType type) { Ads::AdsCallback(type, event, kvAds::Get()); });
        ads.Install();
        pacing.Install();
        // Matches the clock's day, so the first update does not see a new day and clear counters
        // that a test has just set.
        save.CurrentDay = engine::Clock::localDateTime().dayOfYear;
    }
    ~AdsPacing() override {
        pacing.Uninstall();
        ads.Uninstall();
        // The network is a member and dies with the fixture, so the static pointer to it must be
        // cleared here.
        kvAdAdMobFirebase::SetSDK(nullptr);
        kvAds::AdMobId.clear();
        kvAds::InterstitialId.clear();
        kvAnalytics::PROPERTIES.clear();
        // Runs what is still queued now, so that it cannot run in a later test.
        engine::MainThreadQueue::getInstance().drain();
    }

    // Writes to the record that config was started on, so the values hold without a download. A
    // perDay of 0 means no daily limit: tests that pass 0 still show ads.
    void SetParams(int32_t perDay, int32_t between) {
        configSaved.params["INTERSTITIAL_ADS_PER_DAY"] = perDay;
        configSaved.params["GAME_TIME_BETWEEN_ADS_SECONDS"] = between;
    }
    void Frame(float dt) {
        // The clock moves first so that the rest of the frame sees the new time. The network and
        // the queue come before the two updates, which lets the pacing act on what arrived in this
        // same frame.
        clock.advance(dt);
        network.GetExecutor().Advance(dt);
        engine::MainThreadQueue::getInstance().drain();
        ads.Update(dt);
        pacing.Update(dt);
    }
    void Run(double seconds, float dt = 0.5f) {
        // Rounds to the nearest whole number of frames, so a quotient just under 3 still gives 3
        // frames for 1.5 s.
        for (int frame = 0; frame < static_cast<int>(seconds / dt + 0.5); ++frame) Frame(dt);
    }
    kvAdState State() const { return ads.Ad(KVAD_INTERSTITIAL)->GetState(); }
    // What level play does when a level is won.
    bool LevelWon() { return pacing.WantToPlayInterstitial() && pacing.PlayInterstitialIfAvailable([this] { ++closed; }); }

    engine::ManualClock clock{START, 0};
    RecordingHost host;
    Config config;
    ConfigData configSaved;
    DesktopAdNetwork network{AdExecutor::Mode::MANUAL};
    kvAds ads;
    // Declared before pacing, which holds a pointer to it, so it is built earlier and destroyed
    // later.
    AdsSaveData save;
    Ads pacing{&save};
    int closed = 0;
};

TEST_F(AdsPacing, PreloadsAMinuteEarlyAndShowsOnlyWhenDue) {
    SetParams(0, 120);
    // The timer reads 71.5 after the first run, past the 60 at which the preload starts. It reads
    // 119 after the second, one second short, and 120.5 after the third, when the ad is due.
    save.TimeSinceLastAd = 70;
    Run(1.5);
    EXPECT_EQ(State(), KVAD_LOADED_AD) << "70 s is within a minute of 120 s";
    EXPECT_FALSE(pacing.WantToPlayInterstitial());
    EXPECT_FALSE(LevelWon());
    Run(47.5);
    EXPECT_FALSE(pacing.WantToPlayInterstitial());
    Run(1.5);
    EXPECT_TRUE(pacing.WantToPlayInterstitial());
    EXPECT_TRUE(LevelWon());
    EXPECT_EQ(save.InterstitialAdsViewedToday, 1);
    EXPECT_EQ(save.TimeSinceLastAd, 0);
    // Longer than the 5 s the ad lasts, so it has closed and called back by then.
    Run(7);
    EXPECT_EQ(closed, 1);
}

TEST_F(AdsPacing, NoPreloadFurtherThanAMinuteAhead) {
    SetParams(0, 120);
    // 55 + 2 = 57 is short of the 60 where the preload starts; four more seconds make 61.
    save.TimeSinceLastAd = 55;
    Run(2);
    EXPECT_EQ(State(), KVAD_INITIALIZED);
    Run(4);
    EXPECT_NE(State(), KVAD_INITIALIZED);
}

TEST_F(AdsPacing, DailyLimitHoldsUntilTheLocalDayChanges) {
    SetParams(3, 120);
    save.InterstitialAdsViewedToday = 3;
    // Long overdue, so the daily limit is the one thing that holds the ad back.
    save.TimeSinceLastAd = 500;
    // Stops 10 s before midnight; the 20 s run below ends 10 s after it, which leaves time for the
    // reset and the load.
    Run(TO_MIDNIGHT - 10, 5);
    EXPECT_EQ(State(), KVAD_INITIALIZED);
    EXPECT_FALSE(LevelWon());
    Run(20, 5);
    EXPECT_EQ(save.InterstitialAdsViewedToday, 0);
    EXPECT_EQ(State(), KVAD_LOADED_AD);
    EXPECT_TRUE(LevelWon());
    EXPECT_EQ(save.InterstitialAdsViewedToday, 1);
}

TEST_F(AdsPacing, WinWithoutALoadedAdShowsNoneAndKeepsTheTime) {
    SetParams(0, 120);
    // The load never answers, which keeps the ad in the loading state although it is overdue.
    network.ScriptLoad({AdOutcome::Never()});
    save.TimeSinceLastAd = 200;
    Run(1);
    ASSERT_EQ(State(), KVAD_LOADING_AD);
    bool called = false;
    EXPECT_FALSE(pacing.PlayInterstitialIfAvailable([&] { called = true; }));
    EXPECT_FLOAT_EQ(save.TimeSinceLastAd, 201);
    EXPECT_EQ(save.InterstitialAdsViewedToday, 0);
    // A refused call must not keep the function: it refers to a local variable here, and a later
    // ad would call it after that variable is gone.
    EXPECT_FALSE(pacing.HasInterstitialClosedFunction());
    EXPECT_FALSE(called);
}

TEST_F(AdsPacing, ANewDayAtStartResetsTheCountersAtTheFirstUpdate) {
    // Steps back one day without going below zero: day 318 gives 682 % 365 = 317.
    save.CurrentDay = (engine::Clock::localDateTime().dayOfYear + 364) % 365;
    save.InterstitialAdsViewedToday = 3;
    save.RewardedAdsViewedToday = 2;
    save.TimeSinceLastAd = 12;
    Frame(0.5f);
    EXPECT_EQ(save.CurrentDay, engine::Clock::localDateTime().dayOfYear);
    EXPECT_EQ(save.InterstitialAdsViewedToday, 0);
    EXPECT_EQ(save.RewardedAdsViewedToday, 0);
    // The time since the last ad is not a daily counter and runs on through the reset: 12 + 0.5.
    EXPECT_FLOAT_EQ(save.TimeSinceLastAd, 12.5f);
}

TEST_F(AdsPacing, PlayingThroughLevels) {
    // Short pacing: an ad every 30 s of play at most, two a day; a level takes 7 s.
    SetParams(2, 30);
    std::vector<double> shownAt;
    double now = 0;
    for (int level = 0; level < 20; ++level) {
        Run(7);
        now += 7;
        // Both values are read before the win, because showing an ad sets the time to 0 and raises
        // the count.
        float sinceLast = save.TimeSinceLastAd;
        int before = save.InterstitialAdsViewedToday;
        if (LevelWon()) {
            shownAt.push_back(now);
            EXPECT_GE(sinceLast, 30) << "shown too early at " << now;
            EXPECT_EQ(save.InterstitialAdsViewedToday, before + 1);
            Run(6); // the ad on screen
            now += 6;
        } else if (before < 2) {
            // Below the limit, a win without an ad must mean that the interval has not passed.
            // Once two were shown the limit explains it and nothing is checked.
            EXPECT_LT(sinceLast, 30) << "an ad was due at " << now;
        }
    }
    EXPECT_EQ(shownAt.size(), 2u);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(network.GetShownCount(), 2);
    EXPECT_EQ(save.InterstitialAdsViewedToday, 2);

    // Next day: the counter restarts and ads come back.
    Run(TO_MIDNIGHT, 10);
    // The levels above already used up part of the first day, so another 6400 s is sure to pass
    // midnight.
    EXPECT_EQ(save.InterstitialAdsViewedToday, 0);
    Run(1);
    EXPECT_TRUE(LevelWon());
    EXPECT_EQ(save.InterstitialAdsViewedToday, 1);
}

TEST_F(AdsPacing, EventsReachTheirFunctions) {
    int rewards = 0;
    pacing.SetRewardFunction([&] { ++rewards; });
    Ads::AdsCallback(KVAD_REWARDED, KVADS_EVENT_REWARD, &ads);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(save.RewardedAdsViewedToday, 1);
    // Other combinations are ignored.
    Ads::AdsCallback(KVAD_INTERSTITIAL, KVADS_EVENT_REWARD, &ads);
    Ads::AdsCallback(KVAD_REWARDED, KVADS_EVENT_CLOSED_AD, &ads);
    Ads::AdsCallback(KVAD_BANNER, KVADS_EVENT_CLOSED_AD, &ads);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(save.RewardedAdsViewedToday, 1);
    EXPECT_EQ(closed, 0);
}

TEST_F(AdsPacing, SoundToggleMutesTheAds) {
    ASSERT_TRUE(SaveServices::MuteAds);
    SaveServices::MuteAds(true);
    EXPECT_EQ(host.sent, (std::vector<PlatformMessage>{{"ad_muted", {"on"}}}));
    // The destructor uninstalls once more, so a second call has to be harmless.
    pacing.Uninstall();
    EXPECT_FALSE(SaveServices::MuteAds);
}

TEST(AdsSingleton, SecondInstanceIsReported) {
    // Has to exist before the second instance, whose construction writes the message.
    engine::LogCapture log;
    Ads first;
    Ads second;
    EXPECT_TRUE(log.contains("already a singleton"));
}

} // namespace

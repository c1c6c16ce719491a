/*
 * Drives ad units through their states, from initialising and loading to showing and closing, and
 * checks the state, the events and the analytics reports on the way. Most tests script the
 * network's answers, install the service, request a load or show, and then step frames. Requests
 * are remembered until the unit can serve them, so a step may follow from a call made several
 * frames earlier. The last test swaps the stepped clock for a real thread.
 */
#include "tests/kvlib/ads/AdsTestSupport.h"

#include "engine/core/Log.h"

#include <chrono>
#include <thread>

namespace {

TEST(kvAdNames, TypesStatesAndEvents) {
    const std::pair<int32_t, const char*> types[] = {{0, "interstitial"}, {1, "rewarded"}, {2, "banner"}, {3, "??"}, {-1, "??"}};
    for (auto [value, name] : types) EXPECT_STREQ(AdTypeStr(value), name);
    // The position in this array is the state's number, so the order of the states is fixed here
    // along with their names.
    const char* states[] = {"DISABLED",  "FAILURE",   "TO_INITIALIZE", "INITIALIZING", "INITIALIZED",
                            "LOADING_AD", "LOADED_AD", "LAUNCHED_AD",  "SHOWING_AD",   "SHOWED_AD"};
    for (int32_t state = 0; state < 10; ++state) EXPECT_STREQ(AdStateStr(state), states[state]);
    EXPECT_STREQ(AdStateStr(10), "(unknown)");
    EXPECT_STREQ(EventStr(0), "closed_ad");
    EXPECT_STREQ(EventStr(1), "reward");
    EXPECT_STREQ(EventStr(2), "??");
}

// A future that is null or invalid counts as ended, so a unit does not wait on it for ever. Error
// codes without a name of their own, negative ones included, read as "Other".
TEST(kvAdFutures, EndAndResultText) {
    struct Case {
        kvAdFutureRef future;
        bool ended;
        const char* text;
    };
    auto complete = [](int32_t error) {
        kvAdFutureRef future = kvAdFuture::Pending();
        future->Complete(error);
        return future;
    };
    const Case cases[] = {
        {nullptr, true, "FutureInvalid"},
        {kvAdFuture::Invalid(), true, "FutureInvalid"},
        {kvAdFuture::Pending(), false, "unchanged"},
        {complete(0), true, "Success"},
        {complete(1), true, "Uninitialized"},
        {complete(2), true, "AlreadyInitialized"},
        {complete(3), true, "LoadInProgress"},
        {complete(4), true, "InternalError"},
        {complete(5), true, "InvalidRequest"},
        {complete(6), true, "NetworkError"},
        {complete(7), true, "NoFill"},
        {complete(8), true, "NoWindowToken"},
        {complete(9), true, "Other"},
        {complete(-3), true, "Other"},
    };
    for (const Case& c : cases) {
        // A pending future must leave the text alone, which the starting value makes visible.
        std::string text = "unchanged";
        EXPECT_EQ(kvAdAdMobFirebase::_CheckFutureCompleted(c.future, text), c.ended) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(AdsFixture, InterstitialCyclesAndEveryShowGetsAFreshObject) {
    network.SetAdDuration(5);
    ads.Install();
    ASSERT_NE(Interstitial(), nullptr);
    // Install makes no rewarded unit, although the fixture sets an id for one.
    EXPECT_EQ(ads.Ad(KVAD_REWARDED), nullptr);
    EXPECT_EQ(network.GetAppId(), "app-id-placeholder");
    // The network answers on its own thread: a frame later.
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZING);
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZED);
    EXPECT_EQ(network.GetLastAdUnitId(), "interstitial-unit");

    // An operation takes two frames here: in the first the unit starts it and changes state, in
    // the second it sees the network's answer.
    EXPECT_TRUE(Interstitial()->Load());
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_LOADING_AD);
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_LOADED_AD);
    EXPECT_EQ(network.GetLastRequest().testDeviceIds, kvAdAdMobFirebase::TEST_DEVICE_IDS);
    EXPECT_EQ(network.GetLastRequest().testDeviceIds.size(), 8u);

    Interstitial()->Show();
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_LAUNCHED_AD);
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_SHOWING_AD);
    EXPECT_TRUE(network.IsAdOnScreen());
    // Four seconds is short of the five set for the ad, and the next 1.5 take it past the end.
    Run(4);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_SHOWING_AD);
    EXPECT_TRUE(events.empty());
    Run(1.5f);
    // Closed, reported, and a new object is being initialised.
    EXPECT_FALSE(network.IsAdOnScreen());
    EXPECT_EQ(events, (std::vector<std::pair<kvAdsEvent, kvAdType>>{{KVADS_EVENT_CLOSED_AD, KVAD_INTERSTITIAL}}));
    // The count of two is the first object and its replacement, which also explains the second
    // INITIALIZING report below.
    EXPECT_EQ(network.GetCreatedInterstitials(), 2);
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZED);
    EXPECT_EQ(AdReports(), (std::vector<std::string>{"interstitial:INITIALIZING:Success", "interstitial:LOADING_AD:Success",
                                                     "interstitial:LAUNCHED_AD:Success",
                                                     "interstitial:INITIALIZING:Success"}));
    EXPECT_NE(std::find(ga.designs.begin(), ga.designs.end(), "ad_view:interstitial"), ga.designs.end());
    // A new load is needed for the next ad.
    Run(2);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZED);
}

// Load returns true while the two-second initialisation is still running, and the request is
// carried out afterwards without a second call. The 2.5 seconds cover the initialisation and leave
// half a second for the load.
TEST_F(AdsFixture, LoadRequestedDuringInitialisationIsKept) {
    network.ScriptInitialize({AdOutcome::Success(2)});
    ads.Install();
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZING);
    EXPECT_TRUE(Interstitial()->Load());
    Run(2.5f);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_LOADED_AD);
}

TEST_F(AdsFixture, ShowBeforeLoadWaitsForTheAd) {
    network.ScriptLoad({AdOutcome::Success(3)});
    ads.Install();
    Frame();
    // Show alone does not start a load, so the unit stays initialised. The wish to show is kept,
    // though, and once the load ends the ad appears without another Show.
    Interstitial()->Show();
    Run(1);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZED);
    Interstitial()->Load();
    Run(3);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_LOADING_AD);
    Run(1.5f);
    EXPECT_TRUE(network.IsAdOnScreen());
    EXPECT_EQ(Interstitial()->GetState(), KVAD_SHOWING_AD);
}

TEST_F(AdsFixture, NoFillWaitsThirtySecondsThenNeedsANewLoad) {
    // Outcomes are used up in order: the first load finds no ad and the second succeeds.
    network.ScriptLoad({AdOutcome::NoFill(), AdOutcome::Success()});
    ads.Install();
    Frame();
    Interstitial()->Load();
    Frame();
    Frame();
    EXPECT_EQ(Interstitial()->GetState(), KVAD_FAILURE);
    EXPECT_EQ(AdReports().back(), "interstitial:LOADING_AD:NoFill");
    EXPECT_EQ(Interstitial()->GetErrorText(), " L:NoFill Code:1");
    // The wait is bracketed: after 29.5 seconds the failure still holds, and one second later the
    // unit is ready again with a second object.
    Run(29.5f);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_FAILURE);
    Run(1);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZED);
    EXPECT_EQ(network.GetCreatedInterstitials(), 2);
    // The failed load is not repeated by itself. Five idle seconds change nothing until Load is
    // called again.
    Run(5);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_INITIALIZED);
    Interstitial()->Load();
    Run(1);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_LOADED_AD);
}

// Load and Show are both requested at the start, so each case runs on until it meets its scripted
// failure. An empty script lets that operation succeed.
TEST_F(AdsFixture, FailedOperationsGoToFailure) {
    struct Case {
        const char* name;
        std::vector<AdOutcome> init, load, show;
        const char* report;
    };
    const Case cases[] = {
        {"init network error", {AdOutcome::NetworkError()}, {}, {}, "interstitial:INITIALIZING:NetworkError"},
        {"init invalid", {AdOutcome::Invalid()}, {}, {}, "interstitial:INITIALIZING:FutureInvalid"},
        {"load network error", {}, {AdOutcome::NetworkError()}, {}, "interstitial:LOADING_AD:NetworkError"},
        {"show no window", {}, {}, {AdOutcome::Code(kvAdFuture::ERROR_NO_WINDOW_TOKEN)},
         "interstitial:LAUNCHED_AD:NoWindowToken"},
    };
    for (const Case& c : cases) {
        // One network serves all the cases, so the three scripts are set again each time, before
        // Install starts the new unit.
        network.ScriptInitialize(c.init);
        network.ScriptLoad(c.load);
        network.ScriptShow(c.show);
        ads.Uninstall();
        ads.Install();
        Interstitial()->Load();
        Interstitial()->Show();
        // Two seconds reach the failure but stay well inside the thirty-second wait, after which
        // the state would move on.
        Run(2);
        EXPECT_EQ(Interstitial()->GetState(), KVAD_FAILURE) << c.name;
        ASSERT_FALSE(AdReports().empty());
        EXPECT_EQ(AdReports().back(), c.report) << c.name;
    }
}

TEST_F(AdsFixture, NeverCompletingOperationsHoldTheirState) {
    network.ScriptLoad({AdOutcome::Never()});
    ads.Install();
    Interstitial()->Load();
    // Sixty frames of five seconds. A load has no time limit, unlike an ad on screen, so the unit
    // goes on waiting.
    Run(300, 5);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_LOADING_AD);
}

TEST_F(AdsFixture, AnAdThatNeverClosesIsAbandonedAfterThreeMinutes) {
    // Without a duration the ad stays up until something closes it.
    network.SetAdDuration(std::nullopt);
    ads.Install();
    Interstitial()->Load();
    Interstitial()->Show();
    Run(2);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_SHOWING_AD);
    // 2 + 177.5 = 179.5 seconds is just under three minutes, and the next three pass it. Giving up
    // is a failure and not a close, so no event is sent.
    Run(177.5f);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_SHOWING_AD);
    Run(3);
    EXPECT_EQ(Interstitial()->GetState(), KVAD_FAILURE);
    EXPECT_TRUE(events.empty());
}

TEST_F(AdsFixture, PlayerClosesTheAdAndStrangersAreNoticed) {
    network.SetAdDuration(std::nullopt);
    network.SetHouseGames({"abc", "xyz"});
    network.SetMuted(true);
    ads.Install();
    Interstitial()->Load();
    Interstitial()->Show();
    Run(2);
    ASSERT_TRUE(network.GetAdOnScreen());
    EXPECT_EQ(network.GetAdOnScreen()->game, "abc");
    EXPECT_TRUE(network.GetAdOnScreen()->muted);
    engine::LogCapture log;
    // A presentation that does not belong to the unit is logged and otherwise ignored: the state
    // stays the same and the real ad can still be closed.
    network.SendStrangerPresentation();
    Frame();
    EXPECT_TRUE(log.contains("not our ad?"));
    EXPECT_EQ(Interstitial()->GetState(), KVAD_SHOWING_AD);
    EXPECT_TRUE(network.CloseAd());
    Frame();
    EXPECT_EQ(events.size(), 1u);
    // CloseAd tells whether there was an ad to close, so the second call answers false.
    EXPECT_FALSE(network.CloseAd());
}

// A disabled unit still exists and can be called: Load answers false, Show has no effect, and time
// does not bring it out of the state.
TEST_F(AdsFixture, UnitsThatCannotRunStayDisabled) {
    struct Case {
        const char* name;
        std::string id;
        bool networkFails;
        bool instant;
    };
    const Case cases[] = {
        {"no id", "", false, false},
        {"network initialisation failed", "unit", true, false},
        {"instant app", "unit", false, true},
    };
    for (const Case& c : cases) {
        // The settings are changed before the service is installed again, so that the new unit
        // starts under them.
        kvAds::InterstitialId = c.id;
        network.SetNetworkInitialization(!c.networkFails);
        kvGame::_googleplay_instant = c.instant;
        ads.Uninstall();
        ads.Install();
        EXPECT_EQ(Interstitial()->GetState(), KVAD_DISABLED) << c.name;
        EXPECT_FALSE(Interstitial()->Load()) << c.name;
        Interstitial()->Show();
        Run(2);
        EXPECT_EQ(Interstitial()->GetState(), KVAD_DISABLED) << c.name;
        EXPECT_FALSE(network.IsAdOnScreen()) << c.name;
    }
}

TEST_F(AdsFixture, BannerWithoutAnIdStaysDisabled) {
    ads.Install();
    ASSERT_NE(ads.Ad(KVAD_BANNER), nullptr);
    EXPECT_EQ(ads.Ad(KVAD_BANNER)->GetState(), KVAD_DISABLED);
    // The rectangle can be asked for even when disabled, and is then empty.
    EXPECT_TRUE(ads.Ad(KVAD_BANNER)->GetBannerAdRect() == engine::Rect());
}

TEST_F(AdsFixture, BannerShowsAndHidesWithoutANewLoad) {
    kvAds::BannerId = "banner-unit";
    ads.Install();
    kvAdBase* banner = ads.Ad(KVAD_BANNER);
    Frame();
    EXPECT_EQ(banner->GetState(), KVAD_INITIALIZED);
    // The banner's rectangle is known once it is initialised, before any ad has been loaded.
    EXPECT_TRUE(banner->GetBannerAdRect() == engine::Rect(0, 1, 320, 50));
    banner->Load();
    Run(1);
    EXPECT_EQ(banner->GetState(), KVAD_LOADED_AD);
    // Hide returns the banner to the loaded state, so the second round can show the same ad again.
    // An interstitial instead starts over with a new object after each showing.
    for (int round = 0; round < 2; ++round) {
        banner->Show();
        Frame();
        EXPECT_EQ(banner->GetState(), KVAD_SHOWING_AD) << round;
        banner->Hide();
        Frame();
        EXPECT_EQ(banner->GetState(), KVAD_LOADED_AD) << round;
    }
    engine::LogCapture log;
    // Hiding is for banners. On an interstitial it just logs a message.
    Interstitial()->Hide();
    EXPECT_TRUE(log.contains("invalid type"));
}

TEST_F(AdsFixture, RewardedUnitPassesRewardsOnOnceTheAdIsOver) {
    network.SetAdDuration(std::nullopt);
    ads.Install();
    // The unit is made by hand because the service has none of this type. Its events still arrive
    // through the function set on ads.
    kvAdAdMobFirebaseRewarded rewarded(KVAD_REWARDED, kvAds::RewardedId);
    rewarded.Load();
    rewarded.Show();
    // The unit is not part of ads, so the network's time and the unit's Update are stepped
    // directly instead of through Frame.
    for (int frame = 0; frame < 4; ++frame) {
        network.GetExecutor().Advance(0.1);
        rewarded.Update(0.1f);
    }
    ASSERT_EQ(rewarded.GetState(), KVAD_SHOWING_AD);
    EXPECT_EQ(network.GetLastAdUnitId(), "rewarded-unit");
    network.GrantReward();
    // Advancing by zero runs work that is already due without letting time pass.
    network.GetExecutor().Advance(0);
    rewarded.Update(0);
    EXPECT_TRUE(events.empty()) << "no reward while showing";
    network.CloseAd();
    network.GetExecutor().Advance(0);
    rewarded.Update(0);
    // The reward is held back until the ad closes, and the close is reported first. A listener can
    // count on that order.
    EXPECT_EQ(events, (std::vector<std::pair<kvAdsEvent, kvAdType>>{{KVADS_EVENT_CLOSED_AD, KVAD_REWARDED},
                                                                      {KVADS_EVENT_REWARD, KVAD_REWARDED}}));
}

TEST_F(AdsFixture, MutingGoesToThePlatform) {
    ads.SetAppMuted(true);
    ads.SetAppMuted(false);
    EXPECT_EQ(host.sent, (std::vector<PlatformMessage>{{"ad_muted", {"on"}}, {"ad_muted", {"off"}}}));
    EXPECT_TRUE(ads.UICallback("anything"));
}

// The delays are real time here, 0.01 seconds to load and 0.05 on screen. The network and the
// events stand outside the inner block so that both outlive the service that uses them.
TEST(kvAdsOnAThread, ListenerCallsFromTheNetworkThreadReachTheMainThread) {
    DesktopAdNetwork network(AdExecutor::Mode::THREAD);
    network.ScriptLoad({AdOutcome::Success(0.01)});
    network.SetAdDuration(0.05);
    kvAdAdMobFirebase::SetSDK(&network);
    kvAds::InterstitialId = "interstitial-unit";
    std::vector<kvAdsEvent> events;
    {
        kvAds ads;
        ads.SetEventFunction([&](kvAdsEvent event, kvAdType) { events.push_back(event); });
        ads.Install();
        ads.Ad(KVAD_INTERSTITIAL)->Load();
        ads.Ad(KVAD_INTERSTITIAL)->Show();
        // The loop ends at the first event. The ten-second limit only keeps a lost callback from
        // hanging the test.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (events.empty() && std::chrono::steady_clock::now() < deadline) {
            engine::MainThreadQueue::getInstance().drain();
            ads.Update(0.001f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Calls queued after the loop's last drain run here, once the service is gone, so they do not
    // stay in the shared queue for a later test.
    engine::MainThreadQueue::getInstance().drain();
    kvAdAdMobFirebase::SetSDK(nullptr);
    kvAds::InterstitialId.clear();
    EXPECT_EQ(events, std::vector<kvAdsEvent>{KVADS_EVENT_CLOSED_AD});
    EXPECT_EQ(network.GetShownCount(), 1);
}

} // namespace

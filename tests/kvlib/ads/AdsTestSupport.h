/*
 * Runs the ad service against a simulated network whose clock moves only when a test advances it,
 * so waits of minutes take no real time. The constructor points the static ids and SDK pointers at
 * the fixture's own objects, but leaves installing to the test, which may first change ids or
 * script outcomes. Events from the service and analytics designs are collected for comparison.
 */
#pragma once

#include "kvlib/ads/kvAdAdMobFirebase.h"
#include "kvlib/ads/kvAds.h"
#include "platform/ads/DesktopAdNetwork.h"

#include "tests/kvlib/analytics/AnalyticsTestSupport.h"
#include "tests/kvlib/core/PlatformTestSupport.h"

#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The ad service over the desktop network in manual mode: the test is the network's thread.
class AdsFixture : public ::testing::Test {
  protected:
    AdsFixture() {
        kvAds::AdMobId = "app-id-placeholder";
        kvAds::InterstitialId = "interstitial-unit";
        kvAds::BannerId.clear();
        kvAds::RewardedId = "rewarded-unit";
        kvAdAdMobFirebase::SetSDK(&network);
        kvAdBase::_global_init_failed = false;
        kvAnalytics::SetSDKs(nullptr, &ga);
        ads.SetEventFunction([this](kvAdsEvent event, kvAdType type) { events.emplace_back(event, type); });
    }
    // The service is uninstalled while its network is still set. The queue is shared by the whole
    // process, so it is emptied last to keep calls from reaching the next test.
    ~AdsFixture() override {
        ads.Uninstall();
        kvAdAdMobFirebase::SetSDK(nullptr);
        kvAnalytics::SetSDKs(nullptr, nullptr);
        kvAds::AdMobId.clear();
        kvAds::InterstitialId.clear();
        kvAds::RewardedId.clear();
        kvAds::BannerId.clear();
        kvAdBase::_global_init_failed = false;
        engine::MainThreadQueue::getInstance().drain();
    }

    // One frame of the given length: the network's time passes, then the main thread runs.
    void Frame(float dt = 1.0f / 60) {
        network.GetExecutor().Advance(dt);
        engine::MainThreadQueue::getInstance().drain();
        ads.Update(dt);
    }
    void Run(float seconds, float dt = 0.5f) {
        // Whole steps are taken until the time is covered: 29.5 seconds is 59 frames of 0.5, while
        // 1.2 would run 1.5.
        for (float t = 0; t < seconds; t += dt) Frame(dt);
    }
    kvAdBase* Interstitial() const { return ads.Ad(KVAD_INTERSTITIAL); }
    // The "ads" design events: type, state and result.
    std::vector<std::string> AdReports() const {
        std::vector<std::string> reports;
        for (const std::string& design : ga.designs) {
            if (design.rfind("ads:", 0) == 0) reports.push_back(design.substr(4));
        }
        return reports;
    }

    PlatformStatics statics;
    RecordingHost host;
    FakeGameAnalytics ga;
    kvAnalytics analytics;
    // Members are destroyed in reverse order, so the network declared here outlives ads.
    DesktopAdNetwork network{AdExecutor::Mode::MANUAL};
    kvAds ads;
    std::vector<std::pair<kvAdsEvent, kvAdType>> events;
};

#pragma once

#include "kvlib/ads/kvAdBase.h"
#include "kvlib/ads/kvAdSDK.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The common part of the network's units: the network initialisation, the request, the reading
// of futures and the ad-closed flag the network's listener sets from its own thread.
class kvAdAdMobFirebase : public kvAdBase {
  public:
    // Set before kvAds installs; owned by the caller.
    static void SetSDK(kvAdNetworkSDK* sdk) { _sdk = sdk; }
    static kvAdNetworkSDK* GetSDK() { return _sdk; }
    // Initialises the network once; without a network or on failure every unit stays disabled.
    static void Init();
    // Build configuration: the devices that get test ads.
    static const std::vector<std::string> TEST_DEVICE_IDS;

    using kvAdBase::kvAdBase;

    // The end of an operation from its future: no future or an invalid one ends with
    // "FutureInvalid", a pending one has not ended.
    static bool _CheckFutureCompleted(const kvAdFutureRef& future, std::string& error);
    static std::string ErrorText(int32_t code);

  protected:
    static kvAdRequest _FillAdRequest();
    bool _AdClosed() override { return _adClosed.load(); }
    bool _Hide() override { return false; }

    std::atomic<bool> _adClosed{false};

  private:
    static inline kvAdNetworkSDK* _sdk = nullptr;
};

class kvAdAdMobFirebaseInterstitial : public kvAdAdMobFirebase, public kvInterstitialListener {
  public:
    kvAdAdMobFirebaseInterstitial(kvAdType type, std::string adUnitId);
    ~kvAdAdMobFirebaseInterstitial() override;

    void OnPresentationStateChanged(kvInterstitialAdSDK* ad, kvAdPresentationState state) override;
    kvInterstitialAdSDK* GetInterstitialAd() const { return _ad.get(); }

  protected:
    void _Initialize() override;
    bool _InitializationComplete(std::string& error) override;
    void _Load() override;
    bool _AdLoaded(std::string& error) override;
    bool _Show() override;
    bool _AdShowed(std::string& error) override;
    kvAdState _GetNextAdState() override { return KVAD_TO_INITIALIZE; }

  private:
    // The listener runs on the network's thread: the object it compares against is read there.
    std::atomic<kvInterstitialAdSDK*> _current{nullptr};
    std::unique_ptr<kvInterstitialAdSDK> _ad;
};

class kvAdAdMobFirebaseBanner : public kvAdAdMobFirebase, public kvBannerListener {
  public:
    static constexpr int32_t WIDTH = 320;
    static constexpr int32_t HEIGHT = 50;

    kvAdAdMobFirebaseBanner(kvAdType type, std::string adUnitId);
    ~kvAdAdMobFirebaseBanner() override;

    engine::Rect GetBannerAdRect() const override;
    void OnPresentationStateChanged(kvBannerViewSDK* banner, kvAdPresentationState state) override;
    void OnBoundingBoxChanged(kvBannerViewSDK* banner, kvAdBox box) override;

  protected:
    bool _InitializationComplete(std::string& error) override;
    void _Load() override;
    bool _AdLoaded(std::string& error) override;
    bool _Show() override;
    bool _Hide() override;
    bool _AdShowed(std::string& error) override;

  private:
    void _TakeBox(kvAdBox box);

    std::unique_ptr<kvBannerViewSDK> _banner;
    mutable std::mutex _rectMutex;
    engine::Rect _rect;
};

class kvAdAdMobFirebaseRewarded : public kvAdAdMobFirebase, public kvRewardedListener {
  public:
    kvAdAdMobFirebaseRewarded(kvAdType type, std::string adUnitId);
    ~kvAdAdMobFirebaseRewarded() override;

    void Update(float dt) override;
    void OnPresentationStateChanged(kvAdPresentationState state) override;
    void OnRewarded(const std::string& rewardType, float amount) override;

  protected:
    bool _InitializationComplete(std::string& error) override;
    void _Load() override;
    bool _AdLoaded(std::string& error) override;
    bool _Show() override;
    bool _AdShowed(std::string& error) override;

  private:
    kvRewardedVideoSDK* _video = nullptr;
    std::atomic<int> _rewards{0};
};

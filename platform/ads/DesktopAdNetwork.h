#pragma once

#include "platform/ads/AdExecutor.h"

#include "kvlib/ads/kvAdSDK.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// How one network operation ends, for the stand-in's script.
struct AdOutcome {
    enum class Kind { COMPLETE, NEVER, INVALID };
    Kind kind = Kind::COMPLETE;
    int32_t error = kvAdFuture::ERROR_NONE;
    double delay = 0; // seconds of the network's time

    static AdOutcome Success(double delay = 0) { return {Kind::COMPLETE, kvAdFuture::ERROR_NONE, delay}; }
    static AdOutcome NoFill(double delay = 0) { return {Kind::COMPLETE, kvAdFuture::ERROR_NO_FILL, delay}; }
    static AdOutcome NetworkError(double delay = 0) { return {Kind::COMPLETE, kvAdFuture::ERROR_NETWORK, delay}; }
    static AdOutcome Code(int32_t error, double delay = 0) { return {Kind::COMPLETE, error, delay}; }
    static AdOutcome Never() { return {Kind::NEVER, kvAdFuture::ERROR_NONE, 0}; }
    static AdOutcome Invalid() { return {Kind::INVALID, kvAdFuture::ERROR_NONE, 0}; }
};

// What the desktop shows in place of a network ad: a house ad for one of the studio's games.
struct HouseAd {
    std::string game;
    bool muted = false;
};

// The desktop ad network: no network at all, but the calls, futures, threads and listener
// callbacks of a real one, with results a test (or a developer) scripts. A shown interstitial
// is a house ad that closes by itself after the ad duration, when the player closes it, or never.
class DesktopAdNetwork : public kvAdNetworkSDK {
  public:
    static constexpr double DEFAULT_AD_SECONDS = 5;
    // Called on the main thread (through the main-thread queue) when a house ad opens and closes.
    using Presenter = std::function<void(const HouseAd& ad, bool open)>;

    explicit DesktopAdNetwork(AdExecutor::Mode mode = AdExecutor::Mode::THREAD);
    ~DesktopAdNetwork() override;

    // Test controls. Each operation kind uses its script in order; the last entry keeps answering.
    void SetNetworkInitialization(bool succeeds);
    void ScriptInitialize(std::vector<AdOutcome> outcomes);
    void ScriptLoad(std::vector<AdOutcome> outcomes);
    void ScriptShow(std::vector<AdOutcome> outcomes);
    // How long a shown ad stays before it closes by itself; none: it never does.
    void SetAdDuration(std::optional<double> seconds);
    // The player closes the ad on screen (or a test does); the listener hears it on the
    // network's thread. False when no ad is on screen.
    bool CloseAd();
    // Calls the listener of the ad on screen as if another ad object had changed.
    void SendStrangerPresentation();
    // A reward for the rewarded video on screen.
    void GrantReward();
    void SetHouseGames(std::vector<std::string> games);
    void SetPresenter(Presenter presenter);

    // The platform's "ad_muted" message.
    void SetMuted(bool muted) { _muted = muted; }
    bool IsMuted() const { return _muted; }

    // What the units asked for.
    std::string GetAppId() const;
    std::string GetLastAdUnitId() const;
    kvAdRequest GetLastRequest() const;
    int GetShownCount() const { return _shown; }
    int GetCreatedInterstitials() const { return _createdInterstitials; }
    bool IsAdOnScreen() const;
    std::optional<HouseAd> GetAdOnScreen() const;
    AdExecutor& GetExecutor() { return _executor; }

    // kvAdNetworkSDK
    bool Initialize(const std::string& appId) override;
    std::unique_ptr<kvInterstitialAdSDK> CreateInterstitial() override;
    std::unique_ptr<kvBannerViewSDK> CreateBanner() override;
    kvRewardedVideoSDK* GetRewardedVideo() override;

    // Internal to the stand-in's objects.
    struct Screen;
    enum class Op { INITIALIZE, LOAD, SHOW };
    kvAdFutureRef _Start(Op op, std::function<void()> onSuccess = nullptr);
    void _Requested(const std::string& unitId, const kvAdRequest* request);
    // An ad goes on screen once its show succeeded; close calls the owner's listener.
    using Notify = std::function<void(kvAdPresentationState state, bool stranger)>;
    void _OpenAd(Notify notify, std::function<void()> reward);

  private:
    AdOutcome _Next(Op op);
    void _Close(uint64_t showing);

    AdExecutor _executor;
    mutable std::mutex _mutex;
    bool _networkInitializes = true;
    std::vector<AdOutcome> _scripts[3];
    size_t _used[3] = {0, 0, 0};
    std::optional<double> _adSeconds = DEFAULT_AD_SECONDS;
    std::vector<std::string> _houseGames = {"house"};
    size_t _nextHouseGame = 0;
    Presenter _presenter;
    std::string _appId;
    std::string _lastUnitId;
    kvAdRequest _lastRequest;
    std::atomic<bool> _muted{false};
    std::atomic<int> _shown{0};
    std::atomic<int> _createdInterstitials{0};
    // The ad on screen: its serial number (0: none), how it tells its owner, its house ad.
    uint64_t _showing = 0;
    uint64_t _serial = 0;
    Notify _notify;
    std::function<void()> _reward;
    HouseAd _onScreen;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::unique_ptr<kvRewardedVideoSDK> _rewarded;
};

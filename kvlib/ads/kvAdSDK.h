/*
 * Declares the interfaces between the ad units and the network. kvAdNetworkSDK hands out one
 * object per ad kind; a unit gives that object a listener, starts operations on it and follows
 * each through a kvAdFuture. Two channels lead back: the future tells how an operation ended, the
 * listener tells what happens on screen, such as a closed ad, a moved banner or an earned reward.
 * The future is built on atomics because its two ends run on different threads.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Our layer over the ad network: exactly the calls the ad units make. The network completes
// futures and calls listeners from its own threads; the units poll futures on the main thread.

// The result of one asynchronous network operation. Completed once, from any thread.
class kvAdFuture {
  public:
    enum Status : int32_t { INVALID = 0, PENDING = 1, COMPLETE = 2 };
    enum Error : int32_t {
        ERROR_NONE = 0,
        ERROR_UNINITIALIZED = 1,
        ERROR_ALREADY_INITIALIZED = 2,
        ERROR_LOAD_IN_PROGRESS = 3,
        ERROR_INTERNAL = 4,
        ERROR_INVALID_REQUEST = 5,
        ERROR_NETWORK = 6,
        ERROR_NO_FILL = 7,
        ERROR_NO_WINDOW_TOKEN = 8,
    };

    static std::shared_ptr<kvAdFuture> Pending() { return std::make_shared<kvAdFuture>(PENDING); }
    static std::shared_ptr<kvAdFuture> Invalid() { return std::make_shared<kvAdFuture>(INVALID); }

    explicit kvAdFuture(Status status) : _status(status) {}

    // The error is stored first and the release store of the status publishes it: a thread that
    // reads COMPLETE through the acquire load in GetStatus also sees this error, although both
    // accesses to the error are relaxed. In the reverse order a poll could find COMPLETE together
    // with the initial ERROR_NONE.
    void Complete(int32_t error) {
        _error.store(error, std::memory_order_relaxed);
        _status.store(COMPLETE, std::memory_order_release);
    }
    Status GetStatus() const { return _status.load(std::memory_order_acquire); }
    // Meaningful only after GetStatus has returned COMPLETE; before that it can still read
    // ERROR_NONE, which would pass for success.
    int32_t GetError() const { return _error.load(std::memory_order_relaxed); }

  private:
    std::atomic<Status> _status;
    std::atomic<int32_t> _error{ERROR_NONE};
};
using kvAdFutureRef = std::shared_ptr<kvAdFuture>;

// What every ad request carries.
struct kvAdRequest {
    std::vector<std::string> testDeviceIds;
};

enum kvAdPresentationState : int32_t { KVAD_PRESENTATION_HIDDEN = 0, KVAD_PRESENTATION_VISIBLE = 1 };

struct kvAdBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The listener signatures name these classes, which in turn take listeners, so one side has to be
// declared ahead.
class kvInterstitialAdSDK;
class kvBannerViewSDK;

// Called from the network's threads.
class kvInterstitialListener {
  public:
    virtual ~kvInterstitialListener() = default;
    virtual void OnPresentationStateChanged(kvInterstitialAdSDK* ad, kvAdPresentationState state) = 0;
};

class kvBannerListener {
  public:
    virtual ~kvBannerListener() = default;
    virtual void OnPresentationStateChanged(kvBannerViewSDK* banner, kvAdPresentationState state) = 0;
    virtual void OnBoundingBoxChanged(kvBannerViewSDK* banner, kvAdBox box) = 0;
};

class kvRewardedListener {
  public:
    virtual ~kvRewardedListener() = default;
    // No ad argument, unlike in the other listeners: the network has a single rewarded video
    // object.
    virtual void OnPresentationStateChanged(kvAdPresentationState state) = 0;
    virtual void OnRewarded(const std::string& rewardType, float amount) = 0;
};

class kvInterstitialAdSDK {
  public:
    virtual ~kvInterstitialAdSDK() = default;
    virtual kvAdFutureRef Initialize(const std::string& adUnitId) = 0;
    // Takes no arguments and returns a future, so a unit can poll the initialisation without
    // keeping the reference it got from Initialize. Being a shared_ptr, the result can be null and
    // has to be tested.
    virtual kvAdFutureRef InitializeLastResult() = 0;
    virtual void SetListener(kvInterstitialListener* listener) = 0;
    virtual kvAdFutureRef LoadAd(const kvAdRequest& request) = 0;
    virtual kvAdFutureRef LoadAdLastResult() = 0;
    virtual kvAdFutureRef Show() = 0;
    virtual kvAdFutureRef ShowLastResult() = 0;
};

class kvBannerViewSDK {
  public:
    static constexpr int32_t POSITION_BOTTOM = 1;
    virtual ~kvBannerViewSDK() = default;
    virtual kvAdFutureRef Initialize(const std::string& adUnitId, int32_t width, int32_t height) = 0;
    virtual kvAdFutureRef InitializeLastResult() = 0;
    virtual void SetListener(kvBannerListener* listener) = 0;
    virtual void MoveTo(int32_t position) = 0;
    virtual kvAdBox GetBoundingBox() = 0;
    virtual kvAdFutureRef LoadAd(const kvAdRequest& request) = 0;
    virtual kvAdFutureRef LoadAdLastResult() = 0;
    virtual kvAdFutureRef Show() = 0;
    virtual kvAdFutureRef ShowLastResult() = 0;
    virtual kvAdFutureRef Hide() = 0;
};

class kvRewardedVideoSDK {
  public:
    virtual ~kvRewardedVideoSDK() = default;
    virtual kvAdFutureRef Initialize() = 0;
    virtual kvAdFutureRef InitializeLastResult() = 0;
    virtual void SetListener(kvRewardedListener* listener) = 0;
    // The ad unit id comes with each load, as Initialize takes none here; the other two ad classes
    // get theirs at initialisation.
    virtual kvAdFutureRef LoadAd(const std::string& adUnitId, const kvAdRequest& request) = 0;
    virtual kvAdFutureRef LoadAdLastResult() = 0;
    virtual kvAdFutureRef Show() = 0;
    virtual kvAdFutureRef ShowLastResult() = 0;
};

// The network as a whole.
class kvAdNetworkSDK {
  public:
    virtual ~kvAdNetworkSDK() = default;
    // True on success.
    virtual bool Initialize(const std::string& appId) = 0;
    // The caller owns the result, unlike the rewarded object below, which is handed out as a plain
    // pointer.
    virtual std::unique_ptr<kvInterstitialAdSDK> CreateInterstitial() = 0;
    virtual std::unique_ptr<kvBannerViewSDK> CreateBanner() = 0;
    // The one rewarded video facility of the network.
    virtual kvRewardedVideoSDK* GetRewardedVideo() = 0;
};

/*
 * Drives interstitial, banner and rewarded ads through one set of steps: a call starts an SDK
 * operation, and a matching check is polled until that operation's future has finished. Init
 * starts the shared SDK. The checks all go through _CheckFutureCompleted, which separates
 * "finished" from "succeeded" by giving the outcome as text. Closing, rewards and banner geometry
 * arrive through listener callbacks instead, which record them in members for later reading.
 */
#include "kvlib/ads/kvAdAdMobFirebase.h"

#include "kvlib/ads/kvAds.h"

#include "engine/core/Log.h"

// Placeholders: the build's real test devices are configuration kept out of the sources.
const std::vector<std::string> kvAdAdMobFirebase::TEST_DEVICE_IDS = {
    "TEST-DEVICE-1", "TEST-DEVICE-2", "TEST-DEVICE-3", "TEST-DEVICE-4",
    "TEST-DEVICE-5", "TEST-DEVICE-6", "TEST-DEVICE-7", "TEST-DEVICE-8",
};

// The failure flag is set both when there is no SDK and when its Initialize returns false, but the
// log line covers the first case alone.
void kvAdAdMobFirebase::Init() {
    _global_init_failed = !_sdk || !_sdk->Initialize(kvAds::AdMobId);
    if (!_sdk) engine::log("ads: no ad network, the units stay disabled");
}

kvAdRequest kvAdAdMobFirebase::_FillAdRequest() { return kvAdRequest{TEST_DEVICE_IDS}; }

// Success is returned as the ErrorSuccess constant because the banner compares against it to
// decide whether to position itself. Codes without a case become "Other".
std::string kvAdAdMobFirebase::ErrorText(int32_t code) {
    switch (code) {
    case kvAdFuture::ERROR_NONE: return ErrorSuccess;
    case kvAdFuture::ERROR_UNINITIALIZED: return "Uninitialized";
    case kvAdFuture::ERROR_ALREADY_INITIALIZED: return "AlreadyInitialized";
    case kvAdFuture::ERROR_LOAD_IN_PROGRESS: return "LoadInProgress";
    case kvAdFuture::ERROR_INTERNAL: return "InternalError";
    case kvAdFuture::ERROR_INVALID_REQUEST: return "InvalidRequest";
    case kvAdFuture::ERROR_NETWORK: return "NetworkError";
    case kvAdFuture::ERROR_NO_FILL: return "NoFill";
    case kvAdFuture::ERROR_NO_WINDOW_TOKEN: return "NoWindowToken";
    default: return "Other";
    }
}

// True means there is nothing left to wait for, not that the operation worked: a load that ends
// without an ad returns true with "NoFill" in error. A missing or invalid future also counts as
// finished, so a unit without an SDK object doesn't stay pending forever. While pending, error is
// left untouched.
bool kvAdAdMobFirebase::_CheckFutureCompleted(const kvAdFutureRef& future, std::string& error) {
    if (!future || future->GetStatus() == kvAdFuture::INVALID) {
        error = "FutureInvalid";
        return true;
    }
    if (future->GetStatus() == kvAdFuture::PENDING) return false;
    error = ErrorText(future->GetError());
    return true;
}

// Interstitial.

kvAdAdMobFirebaseInterstitial::kvAdAdMobFirebaseInterstitial(kvAdType type, std::string adUnitId)
    : kvAdAdMobFirebase(type, std::move(adUnitId)) {
    if (type != KVAD_INTERSTITIAL) engine::log("invalid ad type admob interstitial");
}

kvAdAdMobFirebaseInterstitial::~kvAdAdMobFirebaseInterstitial() {
    // Detaches this object first, so the SDK ad doesn't keep a pointer to a destroyed listener.
    if (_ad) _ad->SetListener(nullptr);
}

// Can run again to replace the ad. The old one loses its listener and _current is cleared before
// the reset, so _current doesn't point at a freed ad. If no new ad is made, _ad stays null and the
// next check finishes with "FutureInvalid".
void kvAdAdMobFirebaseInterstitial::_Initialize() {
    if (_ad) _ad->SetListener(nullptr);
    _current = nullptr;
    _ad.reset();
    if (kvAdNetworkSDK* sdk = GetSDK()) _ad = sdk->CreateInterstitial();
    _current = _ad.get();
    if (_ad) _ad->Initialize(_adUnitId);
}

bool kvAdAdMobFirebaseInterstitial::_InitializationComplete(std::string& error) {
    return _CheckFutureCompleted(_ad ? _ad->InitializeLastResult() : nullptr, error);
}

void kvAdAdMobFirebaseInterstitial::_Load() {
    if (!_ad) return;
    // The listener is attached before loading starts, so it is in place by the time the ad is
    // shown.
    _ad->SetListener(this);
    _ad->LoadAd(_FillAdRequest());
}

bool kvAdAdMobFirebaseInterstitial::_AdLoaded(std::string& error) {
    return _CheckFutureCompleted(_ad ? _ad->LoadAdLastResult() : nullptr, error);
}

bool kvAdAdMobFirebaseInterstitial::_Show() {
    // Cleared before Show, since clearing it afterwards could erase a hidden notice that had
    // already arrived.
    _adClosed = false;
    if (_ad) _ad->Show();
    // True even without an ad; the failure then surfaces through _AdShowed.
    return true;
}

bool kvAdAdMobFirebaseInterstitial::_AdShowed(std::string& error) {
    return _CheckFutureCompleted(_ad ? _ad->ShowLastResult() : nullptr, error);
}

void kvAdAdMobFirebaseInterstitial::OnPresentationStateChanged(kvInterstitialAdSDK* ad, kvAdPresentationState state) {
    // Compares with the separately kept pointer, so the callback needn't read _ad, which
    // _Initialize may be replacing.
    if (ad != _current.load()) engine::log("not our ad?");
    if (state == KVAD_PRESENTATION_HIDDEN) _adClosed = true;
}

// Banner.

kvAdAdMobFirebaseBanner::kvAdAdMobFirebaseBanner(kvAdType type, std::string adUnitId)
    : kvAdAdMobFirebase(type, std::move(adUnitId)) {
    if (type != KVAD_BANNER) engine::log("invalid ad type admob banner");
    // The banner is created once here, whereas the interstitial is created in _Initialize. A
    // disabled unit gets no banner, and its checks then finish with "FutureInvalid".
    if (kvAdNetworkSDK* sdk = GetSDK(); sdk && _state != KVAD_DISABLED) {
        _banner = sdk->CreateBanner();
        if (_banner) _banner->Initialize(_adUnitId, WIDTH, HEIGHT);
    }
}

kvAdAdMobFirebaseBanner::~kvAdAdMobFirebaseBanner() {
    if (_banner) _banner->SetListener(nullptr);
}

engine::Rect kvAdAdMobFirebaseBanner::GetBannerAdRect() const {
    // Returns a copy made under the lock, so a reader can't see a rectangle half updated by
    // _TakeBox.
    std::lock_guard<std::mutex> lock(_rectMutex);
    return _rect;
}

void kvAdAdMobFirebaseBanner::_TakeBox(kvAdBox box) {
    // A box with a zero size or zero y is ignored and the previous rectangle kept: x 0, y 0, 320
    // by 50 is dropped, while the same box at y 590 is stored.
    if (box.height == 0 || box.width == 0 || box.y == 0) return;
    std::lock_guard<std::mutex> lock(_rectMutex);
    _rect = engine::Rect(static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                         static_cast<float>(box.height));
}

bool kvAdAdMobFirebaseBanner::_InitializationComplete(std::string& error) {
    if (!_CheckFutureCompleted(_banner ? _banner->InitializeLastResult() : nullptr, error)) return false;
    // Success implies a banner exists, as a null one reports "FutureInvalid". The box is read
    // after the move request, and later changes come through OnBoundingBoxChanged.
    if (error == ErrorSuccess) {
        _banner->MoveTo(kvBannerViewSDK::POSITION_BOTTOM);
        _TakeBox(_banner->GetBoundingBox());
    }
    return true;
}

void kvAdAdMobFirebaseBanner::_Load() {
    if (!_banner) return;
    _banner->SetListener(this);
    _banner->LoadAd(_FillAdRequest());
}

bool kvAdAdMobFirebaseBanner::_AdLoaded(std::string& error) {
    return _CheckFutureCompleted(_banner ? _banner->LoadAdLastResult() : nullptr, error);
}

bool kvAdAdMobFirebaseBanner::_Show() {
    if (_banner) _banner->Show();
    return true;
}

bool kvAdAdMobFirebaseBanner::_Hide() {
    if (_banner) _banner->Hide();
    return true;
}

bool kvAdAdMobFirebaseBanner::_AdShowed(std::string& error) {
    return _CheckFutureCompleted(_banner ? _banner->ShowLastResult() : nullptr, error);
}

void kvAdAdMobFirebaseBanner::OnPresentationStateChanged(kvBannerViewSDK*, kvAdPresentationState state) {
    if (state == KVAD_PRESENTATION_HIDDEN) _adClosed = true;
}

void kvAdAdMobFirebaseBanner::OnBoundingBoxChanged(kvBannerViewSDK*, kvAdBox box) { _TakeBox(box); }

// Rewarded.

kvAdAdMobFirebaseRewarded::kvAdAdMobFirebaseRewarded(kvAdType type, std::string adUnitId)
    : kvAdAdMobFirebase(type, std::move(adUnitId)) {
    if (type != KVAD_REWARDED) engine::log("invalid ad type admob rewarded");
    // The video object is obtained from the SDK and initialized without an ad id; the id is
    // supplied with each load.
    if (kvAdNetworkSDK* sdk = GetSDK()) _video = sdk->GetRewardedVideo();
    if (_video) _video->Initialize();
}

kvAdAdMobFirebaseRewarded::~kvAdAdMobFirebaseRewarded() {
    if (_video) _video->SetListener(nullptr);
}

bool kvAdAdMobFirebaseRewarded::_InitializationComplete(std::string& error) {
    return _CheckFutureCompleted(_video ? _video->InitializeLastResult() : nullptr, error);
}

void kvAdAdMobFirebaseRewarded::_Load() {
    if (!_video) return;
    _video->SetListener(this);
    _video->LoadAd(kvAds::RewardedId, _FillAdRequest());
}

bool kvAdAdMobFirebaseRewarded::_AdLoaded(std::string& error) {
    return _CheckFutureCompleted(_video ? _video->LoadAdLastResult() : nullptr, error);
}

bool kvAdAdMobFirebaseRewarded::_Show() {
    _adClosed = false;
    if (_video) _video->Show();
    return true;
}

bool kvAdAdMobFirebaseRewarded::_AdShowed(std::string& error) {
    return _CheckFutureCompleted(_video ? _video->ShowLastResult() : nullptr, error);
}

void kvAdAdMobFirebaseRewarded::OnPresentationStateChanged(kvAdPresentationState state) {
    if (state == KVAD_PRESENTATION_HIDDEN) _adClosed = true;
}

// Just counts, leaving the reward event to Update.
void kvAdAdMobFirebaseRewarded::OnRewarded(const std::string&, float) { ++_rewards; }

void kvAdAdMobFirebaseRewarded::Update(float dt) {
    kvAdBase::Update(dt);
    // Rewards earned while the ad is showing stay counted until the state changes. The base update
    // runs first, so a change made there releases them in the same call.
    if (_state == KVAD_SHOWING_AD) return;
    // Reading and zeroing the count in one step keeps a reward that arrives during the loop for
    // the next Update. A count of 2 sends two events.
    for (int rewards = _rewards.exchange(0); rewards > 0; --rewards) _Event(KVADS_EVENT_REWARD);
}

/*
 * Creates the ad units, updates them each frame and hands them out by type. The units find their
 * way back through the singleton, whose event function they call.
 */
#include "kvlib/ads/kvAds.h"

#include "kvlib/ads/kvAdAdMobFirebase.h"
#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"

kvAds::kvAds() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvAds::~kvAds() {
    Uninstall();
    // A later instance may have taken the pointer over.
    if (_instance == this) _instance = nullptr;
}

void kvAds::Install() {
    // Comes first because a unit decides in its constructor whether it is disabled.
    kvAdAdMobFirebase::Init();
    _interstitial = std::make_unique<kvAdAdMobFirebaseInterstitial>(KVAD_INTERSTITIAL, InterstitialId);
    _banner = std::make_unique<kvAdAdMobFirebaseBanner>(KVAD_BANNER, BannerId);
    // The rewarded pointer is null here, which is why Update tests each entry.
    _units = {_rewarded.get(), _interstitial.get(), _banner.get()};
}

void kvAds::Uninstall() {
    // The list holds plain pointers, so it is emptied before their owners free the units.
    _units.clear();
    _rewarded.reset();
    _interstitial.reset();
    _banner.reset();
}

void kvAds::Update(float dt) {
    for (kvAdBase* unit : _units) {
        if (unit) unit->Update(dt);
    }
}

kvAdBase* kvAds::Ad(kvAdType type) const {
    switch (type) {
    case KVAD_INTERSTITIAL: return _interstitial.get();
    case KVAD_BANNER: return _banner.get();
    case KVAD_REWARDED: return _rewarded.get();
    default: engine::log("should not happen"); return _rewarded.get();
    }
}

void kvAds::SetAppMuted(bool muted) { kvGame::CallToPlatform("ad_muted", muted ? "on" : "off"); }

bool kvAds::UICallback(const std::string&) { return true; }

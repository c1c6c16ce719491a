/*
 * Decides when an interstitial ad may be loaded and shown, and counts the ads seen. Update resets
 * the daily counts on a new day, adds to the time since the last ad and asks for a load when one
 * is nearly due. PlayInterstitialIfAvailable shows a loaded ad and keeps the caller's function for
 * AdsCallback to run when the ad closes. The static callback reaches the object through _instance,
 * so events arriving while there is none are dropped.
 */
#include "game/ads/Ads.h"

#include "game/config/Config.h"
#include "game/progress/AdsSaveData.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveServices.h"

#include "kvlib/ads/kvAdBase.h"
#include "kvlib/ads/kvAds.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace {
// Asked every frame: made once, so the question costs no allocation.
const std::string ADS_PER_DAY = "INTERSTITIAL_ADS_PER_DAY";
const std::string TIME_BETWEEN_ADS = "GAME_TIME_BETWEEN_ADS_SECONDS";
} // namespace

Ads::Ads(AdsSaveData* data) : _data(data) {
    if (_instance) engine::log("already a singleton");
    _instance = this;
}

Ads::~Ads() {
    // A later object may have taken over _instance; destroying this one must then leave the
    // pointer alone.
    if (_instance == this) _instance = nullptr;
}

void Ads::Install() {
    // The ad service is looked up at each toggle, so this can be connected before the service
    // exists.
    SaveServices::MuteAds = [](bool muted) {
        if (kvAds* ads = kvAds::Get()) ads->SetAppMuted(muted);
    };
}

void Ads::Uninstall() {
    SaveServices::MuteAds = nullptr;
}

AdsSaveData* Ads::_Data() const {
    if (_data) return _data;
    return SaveData::Main ? &SaveData::Main->ads_save : nullptr;
}

// Without a Config the defaults answer, and a key they lack gives 0, which for the daily limit
// means no limit.
int32_t Ads::_Param(const std::string& key) {
    if (Config* config = Config::Get()) return config->GetParam(key);
    auto fallback = Config::_defaults.find(key);
    return fallback == Config::_defaults.end() ? 0 : fallback->second;
}

int32_t Ads::_GetDay() {
    return engine::Clock::localDateTime().dayOfYear;
}

int32_t Ads::_SecondsPlayed() const {
    const AdsSaveData* data = _Data();
    return data ? static_cast<int32_t>(data->TimeSinceLastAd) : 0;
}

// A negative advance lowers the bar: with 180 seconds between ads, PRELOAD_ADVANCE passes from 120
// seconds on, and 0 from 180.
bool Ads::_InterstitialsConditionsAreMet(int32_t advance) const {
    const AdsSaveData* data = _Data();
    if (!data) return false;
    int32_t perDay = _Param(ADS_PER_DAY);
    if (perDay > 0 && data->InterstitialAdsViewedToday >= perDay) return false;
    // In 64 bits: configured values are outside input and must not overflow the sum.
    return int64_t{_SecondsPlayed()} >= int64_t{advance} + _Param(TIME_BETWEEN_ADS);
}

void Ads::Update(float dt) {
    AdsSaveData* data = _Data();
    if (!data) return;
    int32_t day = _GetDay();
    if (day != data->CurrentDay) {
        data->RewardedAdsViewedToday = 0;
        data->InterstitialAdsViewedToday = 0;
        data->CurrentDay = day;
    }
    data->TimeSinceLastAd += dt;

    kvAds* ads = kvAds::Get();
    if (!ads) return;
    if (kvAdBase* banner = ads->Ad(KVAD_BANNER)) {
        engine::Rect rect = banner->GetBannerAdRect();
        // An empty rectangle is ignored, so the last known banner box stays in the save while the
        // banner has no size.
        if (rect.size.width != 0 && rect.size.height != 0 && !(rect == data->BannerBoundingBox)) {
            data->BannerBoundingBox = rect;
        }
    }
    if (kvAdBase* interstitial = ads->Ad(KVAD_INTERSTITIAL)) {
        kvAdState state = interstitial->GetState();
        if (state != KVAD_LOADED_AD && state != KVAD_LOADING_AD &&
            _InterstitialsConditionsAreMet(PRELOAD_ADVANCE)) {
            interstitial->Load();
        }
    }
}

bool Ads::WantToPlayInterstitial() const {
    kvAds* ads = kvAds::Get();
    kvAdBase* interstitial = ads ? ads->Ad(KVAD_INTERSTITIAL) : nullptr;
    return interstitial && interstitial->GetState() == KVAD_LOADED_AD && _InterstitialsConditionsAreMet(0);
}

bool Ads::PlayInterstitialIfAvailable(Function onClosed) {
    AdsSaveData* data = _Data();
    if (data && WantToPlayInterstitial()) {
        // Stored before Show, so a closed event that comes during that call already finds it.
        _interstitialClosed = std::move(onClosed);
        kvAds::Get()->Ad(KVAD_INTERSTITIAL)->Show();
        data->InterstitialViewed();
        return true;
    }
    // No ad was shown: onClosed is dropped without being called, so a caller that gets false has
    // to go on by itself.
    _interstitialClosed = nullptr;
    return false;
}

void Ads::AdsCallback(kvAdType type, kvAdsEvent event, kvAds*) {
    Ads* self = Get();
    if (!self) return;
    if (type == KVAD_INTERSTITIAL && event == KVADS_EVENT_CLOSED_AD) {
        if (self->_interstitialClosed) self->_interstitialClosed();
    } else if (type == KVAD_REWARDED && event == KVADS_EVENT_REWARD) {
        if (self->_rewardFunction) self->_rewardFunction();
        if (AdsSaveData* data = self->_Data()) ++data->RewardedAdsViewedToday;
    }
}

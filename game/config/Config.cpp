/*
 * Answers parameter lookups from the values in the save, with built-in defaults behind them, and
 * keeps a running server time. Init has to fill the static tables before Start runs. Start binds
 * the save, reports the user properties and gives the downloader its query and callback. From then
 * on Update drives the downloads, and each accepted answer is merged into that same save.
 */
#include "game/config/Config.h"

#include "game/progress/SaveServices.h"

#include "kvlib/analytics/kvAnalytics.h"

#include "engine/core/Log.h"

void Config::Init() {
    _defaults = {
        {"_ID_ADS", 0},
        {"INTERSTITIAL_ADS_PER_DAY", 0},
        {"GAME_TIME_BETWEEN_ADS_SECONDS", 120},
        {"LEVELS_PLAYED_BETWEEN_ADS", 2},
    };
    user_properties = {{"ads_config", "_ID_ADS"}};
    for (const auto& [name, key] : user_properties) kvAnalytics::AddUserProperty(name);
}

Config::Config() {
    if (_instance) engine::log("already config");
    _instance = this;
}

Config::~Config() {
    // Only the registered instance clears the pointer, so destroying an older Config leaves a
    // newer one reachable.
    if (!_instance) {
        engine::log("destroying inexisting singleton Config");
    } else if (_instance == this) {
        _instance = nullptr;
    }
}

void Config::Install() {
    // Looks the instance up when the hook runs, so a call with no Config alive does nothing.
    SaveServices::StartConfig = [](ConfigData& saved) {
        if (Config* config = Config::Get()) config->Start(saved);
    };
}

void Config::Uninstall() { SaveServices::StartConfig = nullptr; }

void Config::Start(ConfigData& saved) {
    // Only the address is kept, so the save must outlive its use here.
    _data = &saved;
    _SetUserProperties();
    ConfigDownloader::Query query;
    for (const auto& [name, key] : user_properties) query[key] = GetParam(key);
    _downloader.Setup(query, [this](const ConfigData& received) { _Merge(received); });
}

void Config::_Merge(const ConfigData& received) {
    if (_data) _data->Merge(received, _defaults);
    _SetUserProperties();
}

void Config::_SetUserProperties() {
    kvAnalytics* analytics = kvAnalytics::Get();
    if (!analytics) return;
    for (const auto& [name, key] : user_properties) {
        int32_t value = GetParam(key);
        // Zero is not reported, so a property whose default is 0 stays unset until a nonzero value
        // arrives.
        if (value != 0) analytics->SetUserProperty(name, value);
    }
}

int32_t Config::GetParam(const std::string& key) const {
    if (_defaults.empty()) engine::log("must call Config::Init early to set up defauls and custom dimensions");
    auto fallback = _defaults.find(key);
    if (fallback == _defaults.end()) engine::log("could not find key in array");
    // A saved value wins even for a key that has no default; a key found in neither place gives 0.
    if (_data) {
        auto saved = _data->params.find(key);
        if (saved != _data->params.end()) return saved->second;
    }
    return fallback == _defaults.end() ? 0 : fallback->second;
}

int64_t Config::Time() const {
    // Negative means no server time yet. Fractions are dropped: 1000 with 2.7 seconds elapsed
    // gives 1002.
    if (_serverTime < 0) return 0;
    return _serverTime + static_cast<int64_t>(_elapsed);
}

void Config::SetServerTime(int64_t serverTime) {
    _serverTime = serverTime;
    _elapsed = 0;
}

void Config::Update(float dt) {
    if (_serverTime >= 0) _elapsed += dt;
    // Downloads wait for Start, so that an answer has a save to be merged into.
    if (_data) _downloader.Update(dt);
}

void Config::DEBUG_SetParam(const std::string& key, int32_t value) {
    if (_data) _data->params[key] = value;
}

void Config::DEBUG_ForceDownload() {
    _serverTime = -1;
    _elapsed = 0;
    _downloader.ForceDownload();
    // ForceDownload left the timer negative, so even a step of 0 starts the request at once if a
    // base URL is set.
    _downloader.Update(0);
}

/*
 * Passes analytics calls on to the receivers that are present: Firebase, GameAnalytics, the sink,
 * Facebook for a few events, and the debug log. Install has to follow SetSDKs and AddUserProperty,
 * because it reads the SDK pointers and registers the properties known by then. AddEvent is the
 * central path: it builds typed parameters for Firebase and the sink, then gives the bare values
 * to GAEvent, which joins them into one design event id. Progression events take their own path,
 * since GameAnalytics has a separate call for them.
 */
#include "kvlib/analytics/kvAnalytics.h"

#include "kvlib/core/debug/kvDebug.h"

#include "kvlib/core/kvFirebase.h"
#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A setting wins over the configured value; neither is ever logged.
std::string KeyFromSetting(const char* variable, const std::string& configured) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so it cannot blank out the configured key.
    return value && *value ? std::string(value) : configured;
}

} // namespace

void kvAnalytics::SetSDKs(kvFirebaseAnalyticsSDK* firebase, kvGameAnalyticsSDK* gameAnalytics) {
    _firebaseSDK = firebase;
    _gameAnalyticsSDK = gameAnalytics;
}

void kvAnalytics::AddUserProperty(const std::string& name) {
    // The position in this list fixes the custom dimension: the first property added gets
    // dimension 1, the third gets 3. Adding them in another order moves their values to other
    // dimensions.
    PROPERTIES.push_back(name);
}

kvAnalytics::kvAnalytics() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    _SetInstance(this);
}

kvAnalytics::~kvAnalytics() {
    // An instance that has been replaced leaves the pointers to its successor and flushes nothing.
    if (_instance != this) return;
    // At quit: the last batch goes to the sink's durable queue.
    Flush();
    _instance = nullptr;
    _SetInstance(nullptr);
}

void kvAnalytics::Install() {
    if (_firebaseSDK) {
        kvFirebase* firebase = kvFirebase::Get();
        // Both the manager and its application can be absent; then only Firebase stays off and the
        // GameAnalytics setup below still runs.
        kvFirebaseApp* app = firebase ? firebase->GetApp() : nullptr;
        if (app) {
            _firebaseSDK->Initialize(*app);
            _firebaseReady = true;
            _firebaseSDK->SetUserProperty("test", "no");
        } else {
            engine::log("kvAnalytics: no Firebase application, Firebase Analytics stays off");
        }
    }
    if (!_gameAnalyticsSDK) return;
    _gameAnalyticsSDK->AttachPlatform();
    _gameAnalyticsSDK->SetEnabledInfoLog(false);
    _gameAnalyticsSDK->SetEnabledVerboseLog(false);
    // Properties beyond the available dimensions are not registered. SetUserProperty applies the
    // same limit, but still sends them to Firebase and the sink.
    size_t dimensions =
        std::min(PROPERTIES.size(), static_cast<size_t>(kvGameAnalyticsSDK::CUSTOM_DIMENSIONS));
    for (size_t i = 0; i < dimensions; ++i) {
        std::vector<std::string> values;
        size_t index;
        // Lists each text the property can take, built by the function that SetUserProperty also
        // uses, so registered and sent texts match.
        for (int value = 0; value < PROPERTY_VALUES; ++value)
            values.push_back(_AnalyticsValueFromProperty(PROPERTIES[i], value, index));
        _gameAnalyticsSDK->ConfigureAvailableCustomDimensions(static_cast<int>(i) + 1, values);
    }
    _gameAnalyticsSDK->ConfigureBuild(kvGame::_version_name);
    _gameAnalyticsSDK->Initialize(KeyFromSetting(GAME_KEY_VARIABLE, GAMEANALYTICS_GAME_KEY),
                                  KeyFromSetting(SECRET_KEY_VARIABLE, GAMEANALYTICS_SECRET_KEY));
}

// Pads the value to two digits: level with 7 gives level07. index receives the position in
// PROPERTIES, or the size of the list for an unknown name. Bad input is logged, yet a text is
// still returned.
std::string kvAnalytics::_AnalyticsValueFromProperty(const std::string& name, int value, size_t& index) {
    auto found = std::find(PROPERTIES.begin(), PROPERTIES.end(), name);
    index = static_cast<size_t>(found - PROPERTIES.begin());
    if (found == PROPERTIES.end()) engine::log("property not set. Call AddUserProperty");
    if (value < 0 || value >= PROPERTY_VALUES) engine::log("invalid value range for property");
    char number[16];
    std::snprintf(number, sizeof number, "%02d", value);
    return name + number;
}

void kvAnalytics::SetUserProperty(const std::string& name, int value) {
    size_t index;
    std::string text = _AnalyticsValueFromProperty(name, value, index);
    if (kvFirebaseAnalyticsSDK* firebase = _Firebase()) firebase->SetUserProperty(name, text);
    if (_sink) _sink->UserProperty(name, text);
    if (_gameAnalyticsSDK && index < static_cast<size_t>(kvGameAnalyticsSDK::CUSTOM_DIMENSIONS))
        _gameAnalyticsSDK->SetCustomDimension(static_cast<int>(index) + 1, text);
    if (kvDebug* debug = kvDebug::Get())
        debug->Note(kvDebugLog::ANALYTICS, "property " + name + " = " + text);
}

void kvAnalytics::SetCurrentScreen(const std::string& name) {
    if (kvFirebaseAnalyticsSDK* firebase = _Firebase()) firebase->SetCurrentScreen(name);
    GAEvent("change_screen", name);
}

void kvAnalytics::GAEvent(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d) {
    std::string id = a;
    // Empty parts are left out together with their colon: change_screen, shop and two empty
    // strings give change_screen:shop.
    for (const std::string* part : {&b, &c, &d}) {
        if (!part->empty()) id += ":" + *part;
    }
    if (_gameAnalyticsSDK) _gameAnalyticsSDK->AddDesignEvent(id);
    if (kvDebug* debug = kvDebug::Get()) debug->Note(kvDebugLog::ANALYTICS, "event " + id);
}

bool kvAnalytics::AddEvent(const std::string& name, const std::string& key1, const std::string& value1,
                           const std::string& key2, const std::string& value2, const std::string& key3,
                           const std::string& value3, const std::string& numberKey, double numberValue) {
    std::vector<kvAnalyticsParam> params;
    for (auto [key, value] : {std::pair{&key1, &value1}, {&key2, &value2}, {&key3, &value3}}) {
        // An empty value drops its parameter even when the key is set, which lets callers leave
        // unused pairs empty.
        if (value->empty()) continue;
        if (*key == ParamSuccess) {
            if (*value != "0" && *value != "1") engine::log("value for success param key must be 0 or 1");
            // Sent as an integer; a value other than "1" becomes 0.
            params.push_back({*key, int64_t{*value == "1" ? 1 : 0}});
        } else {
            params.push_back({*key, *value});
        }
    }
    if (!numberKey.empty()) params.push_back({numberKey, numberValue});
    if (kvFirebaseAnalyticsSDK* firebase = _Firebase()) firebase->LogEvent(name, params);
    if (_sink) _sink->Event(name, params);
    // The keys and the number are not part of the id. A banner that finished loading gives
    // ads:banner:LOADING_AD:Success.
    GAEvent(name, value1, value2, value3);
    if (name == EventTutorialComplete) _facebook.CompleteTutorial();
    return true;
}

void kvAnalytics::AddProgressionEvent(PEType kind, const std::string& type, const std::string& name,
                                      const std::string& subname, int score) {
    std::string levelName = subname.empty() ? name : name + ":" + subname;
    const std::string event = kind == PE_START ? "level_start" : "level_end";
    std::vector<kvAnalyticsParam> params = {{"level_name", levelName}, {"level_type", type}};
    // A start has no outcome to report. Otherwise success goes in at position 1, giving the order
    // level_name, success, level_type.
    if (kind != PE_START)
        params.insert(params.begin() + 1, {"success", int64_t{kind == PE_COMPLETE ? 1 : 0}});
    if (kvFirebaseAnalyticsSDK* firebase = _Firebase()) firebase->LogEvent(event, params);
    if (_sink) _sink->Event(event, params);
    if (_gameAnalyticsSDK) {
        // A kind that is neither start nor complete counts as a failure, in line with the success
        // value of 0 above.
        kvGameAnalyticsSDK::ProgressionStatus status =
            kind == PE_START      ? kvGameAnalyticsSDK::PROGRESSION_START
            : kind == PE_COMPLETE ? kvGameAnalyticsSDK::PROGRESSION_COMPLETE
                                  : kvGameAnalyticsSDK::PROGRESSION_FAIL;
        _gameAnalyticsSDK->AddProgressionEvent(status, type, name, subname, score);
    }
    if (kvDebug* debug = kvDebug::Get())
        debug->Note(kvDebugLog::ANALYTICS, std::string("progression ") +
                                               (kind == PE_START      ? "start "
                                                : kind == PE_COMPLETE ? "complete "
                                                                      : "fail ") +
                                               type + " " + levelName);
    if (kind == PE_COMPLETE) _facebook.CompleteLevel(levelName);
}

// Facebook gets ad views through its own call, since AddEvent tells it only of the completed
// tutorial.
void kvAnalytics::AddAdViewEvent(const std::string& kind) {
    AddEvent(EventAdView, ParamInfo, kind);
    _facebook.AdShow(kind);
}

void kvAnalytics::ReportEvent(const std::string& name, const std::string& key, const std::string& value) {
    AddEvent(name, key, value);
}

void kvAnalytics::_ResourceEventNotSupported() {
    engine::log("Not supported");
}

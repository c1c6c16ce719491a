/*
 * Takes the place of the GameAnalytics service by keeping what each call sets or sends in memory
 * and recording it as a JSON line, all under one lock. Calls that break a rule are flagged, not
 * refused, except that a bad custom dimension changes no state. The expected order is to configure
 * the allowed values, then set a dimension from them, then send events, since each event line
 * carries the dimensions held at that moment. The getters return copies.
 */
#include "platform/sdk/GameAnalyticsStandIn.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

Json::Value textArray(const std::vector<std::string>& texts) {
    Json::Value array(Json::arrayValue);
    for (const std::string& text : texts)
        array.append(text);
    return array;
}

} // namespace

GameAnalyticsStandIn::GameAnalyticsStandIn(std::shared_ptr<JsonLinesFile> file)
    : StandIn(std::move(file), "GameAnalytics") {}

const char* GameAnalyticsStandIn::statusName(ProgressionStatus status) {
    switch (status) {
    case PROGRESSION_START:
        return "start";
    case PROGRESSION_COMPLETE:
        return "complete";
    case PROGRESSION_FAIL:
        return "fail";
    }
    // Reached only by a number cast to the enum that matches none of the three cases.
    return "unknown";
}

// The empty test comes first because all_of is true for an empty range. With digits 32, a key of
// 32 hex characters gives "32 hexadecimal digits", while 31 characters, or 32 with a "g" among
// them, give "malformed". The lambda takes unsigned char because isxdigit is undefined for
// negative values.
std::string GameAnalyticsStandIn::describeKey(const std::string& key, size_t digits) {
    if (key.empty()) return "missing";
    bool hex = std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (hex && key.size() == digits) return std::to_string(digits) + " hexadecimal digits";
    return "malformed";
}

// Takes no lock itself; the event methods call it while holding _mutex.
std::vector<std::string> GameAnalyticsStandIn::_eventFlags() const {
    if (_initialized) return {};
    return {"event before initialize"};
}

void GameAnalyticsStandIn::AttachPlatform() {
    std::lock_guard lock(_mutex);
    _calls.push_back("attach_platform");
    _record(JsonLine().add("call", "attach_platform"));
}

void GameAnalyticsStandIn::SetEnabledInfoLog(bool enabled) {
    std::lock_guard lock(_mutex);
    _infoLog = enabled;
    _calls.push_back("set_enabled_info_log");
    _record(JsonLine().add("call", "set_enabled_info_log").add("enabled", enabled));
}

void GameAnalyticsStandIn::SetEnabledVerboseLog(bool enabled) {
    std::lock_guard lock(_mutex);
    _verboseLog = enabled;
    _calls.push_back("set_enabled_verbose_log");
    _record(JsonLine().add("call", "set_enabled_verbose_log").add("enabled", enabled));
}

void GameAnalyticsStandIn::ConfigureAvailableCustomDimensions(int dimension,
                                                              const std::vector<std::string>& values) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> flags;
    if (_isDimension(dimension)) {
        // Dimensions count from 1 and the arrays from 0, so dimension 3 lands in slot 2. The new
        // list replaces the old one whole, and a value already set for the dimension stays even if
        // the new list lacks it.
        _available[dimension - 1] = values;
    } else {
        flags.push_back("no custom dimension " + std::to_string(dimension));
    }
    _calls.push_back("configure_available_custom_dimensions");
    _record(JsonLine()
                .add("call", "configure_available_custom_dimensions")
                .add("dimension", dimension)
                .add("values", textArray(values)),
            flags);
}

void GameAnalyticsStandIn::ConfigureBuild(const std::string& build) {
    std::lock_guard lock(_mutex);
    _build = build;
    _calls.push_back("configure_build");
    _record(JsonLine().add("call", "configure_build").add("build", build));
}

void GameAnalyticsStandIn::Initialize(const std::string& gameKey, const std::string& secretKey) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> flags;
    // Tested before the flag is set, so the first call passes clean and later ones are flagged yet
    // still recorded.
    if (_initialized) flags.push_back("initialized twice");
    _initialized = true;
    _calls.push_back("initialize");
    // Only the form of the keys is recorded.
    _record(JsonLine()
                .add("call", "initialize")
                .add("game_key", describeKey(gameKey, 32))
                .add("secret_key", describeKey(secretKey, 40)),
            flags);
}

void GameAnalyticsStandIn::SetCustomDimension(int dimension, const std::string& value) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> flags;
    if (!_isDimension(dimension)) {
        flags.push_back("no custom dimension " + std::to_string(dimension));
    } else {
        const std::vector<std::string>& allowed = _available[dimension - 1];
        // Only a configured value is stored; a rejected one leaves the previous value in force for
        // later events. Until a list has been configured it is empty and rejects everything. An
        // empty value clears the dimension only if the list contains an empty text.
        if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
            flags.push_back("value " + value + " is not configured for custom dimension " +
                            std::to_string(dimension));
        } else {
            _dimensions[dimension - 1] = value;
        }
    }
    _calls.push_back("set_custom_dimension");
    _record(JsonLine().add("call", "set_custom_dimension").add("dimension", dimension).add("value", value),
            flags);
}

void GameAnalyticsStandIn::AddDesignEvent(const std::string& eventId) {
    std::lock_guard lock(_mutex);
    _calls.push_back("add_design_event");
    _designEvents.push_back(eventId);
    JsonLine line;
    line.add("call", "add_design_event").add("id", eventId);
    // Events carry the dimensions set at the time, so the file shows how they split.
    for (int i = 0; i < CUSTOM_DIMENSIONS; ++i) {
        // Empty means not set, so the key is left out instead of written blank. Slot 0 becomes
        // "custom01", matching the dimension numbers callers use.
        if (!_dimensions[i].empty()) line.add("custom0" + std::to_string(i + 1), _dimensions[i]);
    }
    _record(line, _eventFlags());
}

void GameAnalyticsStandIn::AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                               const std::string& progression02,
                                               const std::string& progression03, int score) {
    std::lock_guard lock(_mutex);
    _calls.push_back("add_progression_event");
    // Stored whether or not Initialize has run; the missing call shows only as a flag on the
    // recorded line.
    _progressions.push_back({status, progression01, progression02, progression03, score});
    JsonLine line;
    line.add("call", "add_progression_event")
        .add("status", statusName(status))
        .add("progression01", progression01)
        .add("progression02", progression02)
        .add("progression03", progression03)
        .add("score", score);
    // Progression events carry the current dimensions under the same keys as design events, so a
    // change to the key format belongs in both loops.
    for (int i = 0; i < CUSTOM_DIMENSIONS; ++i) {
        if (!_dimensions[i].empty()) line.add("custom0" + std::to_string(i + 1), _dimensions[i]);
    }
    _record(line, _eventFlags());
}

bool GameAnalyticsStandIn::initialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

std::vector<std::string> GameAnalyticsStandIn::calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<std::string> GameAnalyticsStandIn::designEvents() const {
    std::lock_guard lock(_mutex);
    return _designEvents;
}

std::vector<GameAnalyticsStandIn::Progression> GameAnalyticsStandIn::progressionEvents() const {
    std::lock_guard lock(_mutex);
    return _progressions;
}

std::string GameAnalyticsStandIn::build() const {
    std::lock_guard lock(_mutex);
    return _build;
}

bool GameAnalyticsStandIn::infoLog() const {
    std::lock_guard lock(_mutex);
    return _infoLog;
}

bool GameAnalyticsStandIn::verboseLog() const {
    std::lock_guard lock(_mutex);
    return _verboseLog;
}

std::vector<std::string> GameAnalyticsStandIn::availableValues(int dimension) const {
    std::lock_guard lock(_mutex);
    // Checking the range first keeps a bad number from indexing outside the array.
    return _isDimension(dimension) ? _available[dimension - 1] : std::vector<std::string>{};
}

std::string GameAnalyticsStandIn::customDimension(int dimension) const {
    std::lock_guard lock(_mutex);
    // An empty result can mean an unset dimension as well as a number out of range.
    return _isDimension(dimension) ? _dimensions[dimension - 1] : std::string();
}

} // namespace platform

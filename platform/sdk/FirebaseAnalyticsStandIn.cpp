/*
 * Answers the analytics interface on the desktop by noting each call in memory and as a JSON line,
 * both under one lock, so the two keep the same order. Calls made before Initialize are still
 * stored and recorded, only with a flag. The getters take the same lock and return copies, which
 * stay valid while other calls go on.
 */
#include "platform/sdk/FirebaseAnalyticsStandIn.h"

#include "engine/core/Log.h"

namespace platform {

namespace {

// A parameter's JSON value keeps its type: text, integer, or a number written with a point.
void addParam(JsonLine& params, const kvAnalyticsParam& param) {
    // The visit picks the add overload by the type the parameter holds, so a number is not turned
    // into quoted text.
    std::visit([&](const auto& value) { params.add(param.name, value); }, param.value);
}

std::string describe(const kvAnalyticsParam& param) {
    return param.name + "=" +
           std::visit(
               [](const auto& value) -> std::string {
                   // The branch must be constexpr because std::to_string does not accept a string.
                   // A floating value gets six decimals here, so 0.5 reads "0.500000"; this text
                   // goes to the log only.
                   if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                       return value;
                   } else {
                       return std::to_string(value);
                   }
               },
               param.value);
}

} // namespace

FirebaseAnalyticsStandIn::FirebaseAnalyticsStandIn(std::shared_ptr<JsonLinesFile> file, bool logEvents)
    : StandIn(std::move(file), "Firebase Analytics"), _logEvents(logEvents) {}

// Reads _initialized without locking: callers already hold _mutex.
std::vector<std::string> FirebaseAnalyticsStandIn::_notReadyFlag() const {
    if (_initialized) return {};
    return {"called before initialize"};
}

void FirebaseAnalyticsStandIn::Initialize(kvFirebaseApp&) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> flags;
    if (_initialized) flags.push_back("initialized twice");
    _initialized = true;
    _calls.push_back("initialize");
    _record(JsonLine().add("call", "initialize"), flags);
}

void FirebaseAnalyticsStandIn::SetUserProperty(const std::string& name, const std::string& value) {
    std::lock_guard lock(_mutex);
    _calls.push_back("set_user_property");
    _userProperties[name] = value;
    _record(JsonLine().add("call", "set_user_property").add("name", name).add("value", value),
            _notReadyFlag());
}

void FirebaseAnalyticsStandIn::SetCurrentScreen(const std::string& name) {
    std::lock_guard lock(_mutex);
    _calls.push_back("set_current_screen");
    _screens.push_back(name);
    _record(JsonLine().add("call", "set_current_screen").add("name", name), _notReadyFlag());
}

void FirebaseAnalyticsStandIn::LogEvent(const std::string& name,
                                        const std::vector<kvAnalyticsParam>& params) {
    std::lock_guard lock(_mutex);
    std::vector<std::string> flags = _notReadyFlag();
    // An event over the limit keeps all its parameters. The 4 in the text is a literal, so a
    // change of MAX_EVENT_PARAMS must be made here too.
    if (params.size() > MAX_EVENT_PARAMS) flags.push_back("more than 4 parameters in " + name);
    _calls.push_back("log_event");
    _events.push_back({name, params});
    JsonLine encoded;
    std::string text;
    for (const kvAnalyticsParam& param : params) {
        addParam(encoded, param);
        text += " " + describe(param);
    }
    if (_logEvents) engine::log("Firebase event %s%s", name.c_str(), text.c_str());
    // The parameters go in as already encoded JSON, which nests them as an object; add would quote
    // them as one text.
    _record(JsonLine().add("call", "log_event").add("name", name).addEncoded("params", encoded.str()), flags);
}

bool FirebaseAnalyticsStandIn::initialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

std::vector<FirebaseAnalyticsStandIn::Event> FirebaseAnalyticsStandIn::events() const {
    std::lock_guard lock(_mutex);
    return _events;
}

std::vector<std::string> FirebaseAnalyticsStandIn::calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::map<std::string, std::string> FirebaseAnalyticsStandIn::userProperties() const {
    std::lock_guard lock(_mutex);
    return _userProperties;
}

std::vector<std::string> FirebaseAnalyticsStandIn::screens() const {
    std::lock_guard lock(_mutex);
    return _screens;
}

} // namespace platform

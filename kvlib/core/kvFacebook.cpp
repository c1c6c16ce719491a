/*
 * Turns each game event into an event and value pair that goes to the log, to the debug notes when
 * kvDebug exists, and then through kvGame to the platform as a "facebook" message.
 */
#include "kvlib/core/kvFacebook.h"
#include "kvlib/core/debug/kvDebug.h"

#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"

kvFacebook::kvFacebook() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvFacebook::~kvFacebook() {
    if (_instance == this) _instance = nullptr;
}

void kvFacebook::CompleteLevel(const std::string& levelName) {
    _Call("complete_level", levelName);
}

void kvFacebook::AdShow(const std::string& kind) {
    _Call("ad_show", kind);
}

// Passes an empty value so that the message keeps its two texts, event then value.
void kvFacebook::CompleteTutorial() {
    _Call("complete_tuto", std::string());
}

void kvFacebook::_Call(const std::string& event, const std::string& value) {
    engine::log("kvFacebook: Call %s/%s", event.c_str(), value.c_str());
    if (kvDebug* debug = kvDebug::Get())
        debug->Note(kvDebugLog::ANALYTICS, "kvFacebook: Call " + event + "/" + value);
    kvGame::CallToPlatform("facebook", std::vector<std::string>{event, value});
}

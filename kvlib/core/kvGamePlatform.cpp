// The message bridge between the library and the platform side.
#include "kvlib/core/debug/kvDebug.h"
#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvNotifications.h"
#include "kvlib/core/kvPlatformHost.h"
#include "kvlib/text/kvNumberFormat.h"

#include "engine/core/Log.h"

namespace {

// Seconds between the arrival of an origin and its analytics event.
constexpr float NOTIFICATION_ORIGIN_DELAY = 3;

} // namespace

kvPlatformHost::ActivityResultHandler kvPlatformHost::_activityResultHandler;

void kvPlatformHost::SetActivityResultHandler(ActivityResultHandler handler) {
    _activityResultHandler = std::move(handler);
}

void kvGame::CallToPlatform(const std::string& name, const std::string& arg) {
    CallToPlatform(name, std::vector<std::string>{arg});
}

// Without a host the message is logged and dropped; it is not queued for later.
void kvGame::CallToPlatform(const std::string& name, const std::vector<std::string>& args) {
    kvPlatformHost* host = kvPlatformHost::Get();
    if (!host) {
        engine::log("no platform for the call %s", name.c_str());
        return;
    }
    host->CallFromCPP(name, args);
}

std::string kvGame::FormatFromCPP(float value, int decimals) {
    if (kvPlatformHost* host = kvPlatformHost::Get()) return host->FormatFromCPP(value, decimals);
    // Without a platform: as the desktop platform writes numbers.
    return kvNumberFormat::FormatForCurrentLanguage(value, decimals);
}

// Picks the action by name and uses only the first text, whatever the number sent. An unknown name
// is logged and otherwise ignored.
void kvGame::CallFromPlatform(const std::string& name, const std::vector<std::string>& args) {
    // A message without texts reads as one empty text.
    const std::string first = args.empty() ? std::string() : args.front();
    if (name == "log") {
        size_t colon = first.find(':');
        // "net:up" splits into the tag "net" and the message "up". Without a colon the whole text
        // becomes the tag and the message is empty.
        std::string tag = first.substr(0, colon);
        std::string message = colon == std::string::npos ? std::string() : first.substr(colon + 1);
        // The text goes through "%s" so that a percent sign in it is not read as a format.
        engine::log("%s", (tag + ": " + message).c_str());
        if (kvDebug* debug = kvDebug::Get()) debug->Note(kvDebugLog::BRIDGE, tag + ": " + message);
    } else if (name == "cachedir") {
        _cache_dir = first;
    } else if (name == "version_name") {
        _version_name = first;
    } else if (name == "share_component") {
        if (kvAnalyticsReporter* analytics = kvAnalyticsReporter::Get())
            analytics->ReportEvent("share_component", "info", first);
    } else if (name == "notificationorigin") {
        _notification_origin = first;
        // Another origin arriving before the delay runs out replaces the first and starts the wait
        // again, so only the later one is reported.
        _notification_origin_delay = NOTIFICATION_ORIGIN_DELAY;
    } else if (name == "googleplay_instant") {
        engine::log("IsInstant: %s", first.c_str());
        // Exactly "1" turns the flag on; any other text turns it off, even after the command line
        // had set it.
        _googleplay_instant = first == "1";
    } else if (name == "notificationregister") {
        if (kvNotifications* notifications = kvNotifications::Get()) notifications->Registered(first);
    } else {
        engine::log("not implemented call from platform (%s)", name.c_str());
    }
}

// Called once per Update. A delay of zero means nothing is waiting; at 60 frames a second, a delay
// of 3 lasts about 180 calls.
void kvGame::UpdateNotificationOrigin(float dt) {
    if (_notification_origin_delay <= 0) return;
    _notification_origin_delay -= dt;
    if (_notification_origin_delay > 0) return;
    if (kvAnalyticsReporter* analytics = kvAnalyticsReporter::Get())
        analytics->ReportEvent("notification_origin", "origin", _notification_origin);
    // Cleared even when there was no reporter to take the event, so an origin is tried once and
    // not again.
    _notification_origin.clear();
    _notification_origin_delay = 0;
}

void CallFromJava(const std::string& name, const std::string& text) {
    kvGame::CallFromPlatform(name, {text});
}

// All four texts are passed on in order, although CallFromPlatform reads only the first.
void CallFromJava4(const std::string& name, const std::string& text1, const std::string& text2,
                   const std::string& text3, const std::string& text4) {
    kvGame::CallFromPlatform(name, {text1, text2, text3, text4});
}

// Hands the activity result on unchanged to the handler that was set; with no handler it is
// dropped.
void nativeOnActivityResult(void* activity, int requestCode, int resultCode, void* intent) {
    if (kvPlatformHost::_activityResultHandler)
        kvPlatformHost::_activityResultHandler(activity, requestCode, resultCode, intent);
}

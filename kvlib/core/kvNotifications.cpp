/*
 * Forwards notification requests to the platform as named messages with text arguments, and passes
 * the registration token back to the caller. AskPermissions stores the callback and sends the
 * request; the answer comes in through Registered. Each operation checks IsEnabled first and
 * silently does nothing when it is false, so a callback given then is dropped.
 */
#include "kvlib/core/kvNotifications.h"

#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"

kvNotifications::kvNotifications() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvNotifications::~kvNotifications() {
    if (_instance == this) _instance = nullptr;
}

bool kvNotifications::IsEnabled() {
    return !kvGame::_googleplay_instant;
}

void kvNotifications::Set(const std::string& identifier, int value, const std::string& text) {
    if (!IsEnabled()) return;
    kvGame::CallToPlatform("notificationset",
                           std::vector<std::string>{identifier, std::to_string(value), text});
}

void kvNotifications::Cancel(const std::string& identifier) {
    if (!IsEnabled()) return;
    kvGame::CallToPlatform("notificationcancel", identifier);
}

void kvNotifications::AskPermissions(RegisterCallback callback) {
    if (!IsEnabled()) return;
    // Stored before the message goes out, so an answer that came during the call would find it. It
    // replaces any earlier callback and is kept after use, so a second answer calls it again.
    _registerCallback = std::move(callback);
    kvGame::CallToPlatform("notificationaskpermissions", std::string());
    if (kvAnalyticsReporter* analytics = kvAnalyticsReporter::Get())
        analytics->ReportEvent("notification_ask");
}

void kvNotifications::Registered(const std::string& token) {
    if (!IsEnabled()) return;
    if (kvAnalyticsReporter* analytics = kvAnalyticsReporter::Get())
        analytics->ReportEvent("notification_registered", "info", token);
    // A copy: the callback may ask again and replace itself.
    if (RegisterCallback callback = _registerCallback) callback(token);
}

/*
 * Hands out an empty desktop app object owned by the caller, or null while the failure switch is
 * on; each attempt is recorded with its outcome, but only successes raise the count.
 */
#include "platform/sdk/FirebaseAppStandIn.h"

namespace platform {

namespace {
class DesktopFirebaseApp : public kvFirebaseApp {};
} // namespace

FirebaseAppStandIn::FirebaseAppStandIn(std::shared_ptr<JsonLinesFile> file)
    : StandIn(std::move(file), "Firebase") {}

std::unique_ptr<kvFirebaseApp> FirebaseAppStandIn::CreateApp() {
    std::lock_guard lock(_mutex);
    _record(JsonLine().add("call", "create_app").add("created", !_failing));
    if (_failing) return nullptr;
    ++_created;
    return std::make_unique<DesktopFirebaseApp>();
}

void FirebaseAppStandIn::setFailing(bool failing) {
    std::lock_guard lock(_mutex);
    _failing = failing;
}

int FirebaseAppStandIn::createdCount() const {
    std::lock_guard lock(_mutex);
    return _created;
}

} // namespace platform

#include "platform/sdk/SdkStandIns.h"

#include "kvlib/analytics/kvAnalytics.h"

namespace platform {

namespace {

std::shared_ptr<JsonLinesFile> fileIn(const std::string& dir, const char* name) {
    // Joined without a separator, so `dir` must end with "/": "saves/" gives
    // "saves/analytics_facebook.jsonl".
    return std::make_shared<JsonLinesFile>(dir + name);
}

} // namespace

// The Firebase application and Firebase Analytics share one file, as they share one SDK.
SdkStandIns::SdkStandIns(const Options& options)
    : _firebaseFile(fileIn(options.saveDir, FIREBASE_FILE)), _firebaseApp(_firebaseFile),
      _firebaseAnalytics(_firebaseFile, options.logEvents),
      _gameAnalytics(fileIn(options.saveDir, GAMEANALYTICS_FILE)),
      _facebook(fileIn(options.saveDir, FACEBOOK_FILE)) {
    _firebaseApp.setFailing(options.firebaseFails);
}

SdkStandIns::~SdkStandIns() {
    // Runs before the members are destroyed, so the framework keeps no pointer to them.
    uninstall();
}

void SdkStandIns::install() {
    kvFirebase::SetSDK(&_firebaseApp);
    kvAnalytics::SetSDKs(&_firebaseAnalytics, &_gameAnalytics);
}

void SdkStandIns::uninstall() {
    // Another SDK installed since then stays in place.
    if (kvFirebase::GetSDK() == &_firebaseApp) kvFirebase::SetSDK(nullptr);
    if (kvAnalytics::GetFirebaseSDK() == &_firebaseAnalytics) kvAnalytics::SetSDKs(nullptr, nullptr);
}

} // namespace platform

#pragma once

#include "platform/sdk/FacebookStandIn.h"
#include "platform/sdk/FirebaseAnalyticsStandIn.h"
#include "platform/sdk/FirebaseAppStandIn.h"
#include "platform/sdk/GameAnalyticsStandIn.h"

namespace platform {

// The desktop stand-ins of the vendor SDKs, writing to their files in the save directory, and
// their installation into the framework. Build before the application launches and keep alive
// until its services are gone.
class SdkStandIns {
  public:
    static constexpr const char* FIREBASE_FILE = "analytics_firebase.jsonl";
    static constexpr const char* GAMEANALYTICS_FILE = "analytics_gameanalytics.jsonl";
    static constexpr const char* FACEBOOK_FILE = "analytics_facebook.jsonl";

    struct Options {
        std::string saveDir; // ends with "/"
        bool logEvents = false;
        bool firebaseFails = false;
    };

    explicit SdkStandIns(const Options& options);
    ~SdkStandIns();
    SdkStandIns(const SdkStandIns&) = delete;
    SdkStandIns& operator=(const SdkStandIns&) = delete;

    // Makes the framework's Firebase and analytics services use these (from their next Install).
    void install();
    // Takes them out again, where still installed.
    void uninstall();

    FirebaseAppStandIn& firebaseApp() { return _firebaseApp; }
    FirebaseAnalyticsStandIn& firebaseAnalytics() { return _firebaseAnalytics; }
    GameAnalyticsStandIn& gameAnalytics() { return _gameAnalytics; }
    FacebookStandIn& facebook() { return _facebook; }

  private:
    std::shared_ptr<JsonLinesFile> _firebaseFile;
    FirebaseAppStandIn _firebaseApp;
    FirebaseAnalyticsStandIn _firebaseAnalytics;
    GameAnalyticsStandIn _gameAnalytics;
    FacebookStandIn _facebook;
};

} // namespace platform

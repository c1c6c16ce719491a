#pragma once

#include "kvlib/analytics/kvAnalyticsSink.h"
#include "kvlib/analytics/kvFirebaseAnalyticsSDK.h"
#include "kvlib/analytics/kvGameAnalyticsSDK.h"
#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvFacebook.h"
#include "kvlib/core/kvManager.h"

#include <string>
#include <vector>

// Reports what the player does to Firebase Analytics, GameAnalytics and, for three events,
// Facebook. Integer user properties become Firebase user properties and, for the first three,
// GameAnalytics custom dimensions. Main thread only.
class kvAnalytics : public kvManager, public kvAnalyticsReporter {
  public:
    enum PEType { PE_START = 0, PE_COMPLETE = 1, PE_FAIL = 2 };

    // A user property takes the values 0 to PROPERTY_VALUES - 1.
    static constexpr int PROPERTY_VALUES = 20;

    static constexpr const char* EventShare = "share";
    static constexpr const char* EventTutorialBegin = "tutorial_begin";
    static constexpr const char* EventTutorialComplete = "tutorial_complete";
    static constexpr const char* EventAdView = "ad_view";
    static constexpr const char* EventUI = "ui";
    static constexpr const char* ParamSuccess = "success";
    static constexpr const char* ParamAction = "action";
    static constexpr const char* ParamInfo = "info";
    static constexpr const char* ParamGeneric1 = "param1";

    // Settings that replace the configured keys when set, so real keys stay out of the sources.
    static constexpr const char* GAME_KEY_VARIABLE = "QUARN_GA_GAME_KEY";
    static constexpr const char* SECRET_KEY_VARIABLE = "QUARN_GA_SECRET_KEY";

    // Registration order gives each property its index.
    static inline std::vector<std::string> PROPERTIES;
    static inline std::string GAMEANALYTICS_GAME_KEY;
    static inline std::string GAMEANALYTICS_SECRET_KEY;

    static kvAnalytics* Get() { return _instance; }
    // The back ends the next Install uses; owned by the caller, who keeps them alive past the
    // service. Without one its calls are skipped.
    static void SetSDKs(kvFirebaseAnalyticsSDK* firebase, kvGameAnalyticsSDK* gameAnalytics);
    static kvFirebaseAnalyticsSDK* GetFirebaseSDK() { return _firebaseSDK; }
    static kvGameAnalyticsSDK* GetGameAnalyticsSDK() { return _gameAnalyticsSDK; }
    // Before Install.
    static void AddUserProperty(const std::string& name);
    // The fourth back end, owned by the caller; null: none.
    static void SetSink(kvAnalyticsSink* sink) { _sink = sink; }

    kvAnalytics();
    ~kvAnalytics() override;
    kvAnalytics(const kvAnalytics&) = delete;
    kvAnalytics& operator=(const kvAnalytics&) = delete;

    void Install() override;

    void SetUserProperty(const std::string& name, int value);
    void SetCurrentScreen(const std::string& name);
    // Design event "a[:b[:c[:d]]]", empty parts left out.
    void GAEvent(const std::string& a, const std::string& b = {}, const std::string& c = {},
                 const std::string& d = {});
    // Up to three text parameters and one number; pairs with an empty value are left out.
    bool AddEvent(const std::string& name, const std::string& key1 = {}, const std::string& value1 = {},
                  const std::string& key2 = {}, const std::string& value2 = {}, const std::string& key3 = {},
                  const std::string& value3 = {}, const std::string& numberKey = {}, double numberValue = 0);
    void AddProgressionEvent(PEType kind, const std::string& type, const std::string& name,
                             const std::string& subname, int score);
    void AddAdViewEvent(const std::string& kind);
    template <typename... Args> void AddResourceEvent(Args&&...) { _ResourceEventNotSupported(); }

    void ReportEvent(const std::string& name, const std::string& key, const std::string& value) override;
    void Flush() override {
        if (_sink) _sink->Flush();
    }

    // Firebase Analytics takes calls once initialised with the Firebase application.
    bool IsFirebaseReady() const { return _firebaseReady && _firebaseSDK; }

  private:
    // "%s%02d" of the property; index: its position, or the list's length when not registered.
    static std::string _AnalyticsValueFromProperty(const std::string& name, int value, size_t& index);
    static void _ResourceEventNotSupported();
    kvFirebaseAnalyticsSDK* _Firebase() const { return IsFirebaseReady() ? _firebaseSDK : nullptr; }

    static inline kvAnalytics* _instance = nullptr;
    static inline kvFirebaseAnalyticsSDK* _firebaseSDK = nullptr;
    static inline kvGameAnalyticsSDK* _gameAnalyticsSDK = nullptr;
    static inline kvAnalyticsSink* _sink = nullptr;

    // The Facebook relay lives as long as analytics, its only sender.
    kvFacebook _facebook;
    bool _firebaseReady = false;
};

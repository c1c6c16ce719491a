/*
 * Records what the analytics code sends to the two SDK interfaces so that tests can compare it
 * afterwards. Calls go into one text list per fake, which keeps their order across methods, and
 * calls whose arguments need exact comparison also append a typed copy to a separate list. Nothing
 * is cleared here, so a test that wants to ignore the traffic of installation clears the lists
 * itself.
 */
#pragma once

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/analytics/kvFirebaseAnalyticsSDK.h"
#include "kvlib/analytics/kvGameAnalyticsSDK.h"

#include <string>
#include <vector>

// Fakes of the two SDKs: every call in order, as text, plus the typed event parameters.
class FakeFirebaseAnalytics : public kvFirebaseAnalyticsSDK {
  public:
    // Defaulted equality compares the parameters element by element, so a test fails when the
    // right parameters arrive in a different order.
    struct Event {
        std::string name;
        std::vector<kvAnalyticsParam> params;
        bool operator==(const Event&) const = default;
    };
    void Initialize(kvFirebaseApp&) override { calls.push_back("Initialize"); }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        calls.push_back("SetUserProperty " + name + "=" + value);
    }
    void SetCurrentScreen(const std::string& name) override { calls.push_back("SetCurrentScreen " + name); }
    void LogEvent(const std::string& name, const std::vector<kvAnalyticsParam>& params) override {
        calls.push_back("LogEvent " + name);
        events.push_back({name, params});
    }
    std::vector<std::string> calls;
    std::vector<Event> events;
};

class FakeGameAnalytics : public kvGameAnalyticsSDK {
  public:
    struct Progression {
        ProgressionStatus status;
        std::string p1, p2, p3;
        int score;
        bool operator==(const Progression&) const = default;
    };
    void AttachPlatform() override { calls.push_back("AttachPlatform"); }
    void SetEnabledInfoLog(bool on) override {
        calls.push_back(std::string("InfoLog ") + (on ? "on" : "off"));
    }
    void SetEnabledVerboseLog(bool on) override {
        calls.push_back(std::string("VerboseLog ") + (on ? "on" : "off"));
    }
    // Value lists are stored in call order, so available[0] belongs to dimension 1 only if
    // dimension 1 is configured first; the text entry carries the number that shows it.
    void ConfigureAvailableCustomDimensions(int dimension, const std::vector<std::string>& values) override {
        calls.push_back("ConfigureDimension " + std::to_string(dimension));
        available.push_back(values);
    }
    void ConfigureBuild(const std::string& build) override { calls.push_back("Build " + build); }
    void Initialize(const std::string& gameKey, const std::string& secretKey) override {
        calls.push_back("Initialize");
        // Replaces the pair, so keys holds the arguments of the latest call. The text entry leaves
        // them out.
        keys = {gameKey, secretKey};
    }
    void SetCustomDimension(int dimension, const std::string& value) override {
        calls.push_back("Dimension " + std::to_string(dimension) + "=" + value);
    }
    void AddDesignEvent(const std::string& id) override {
        calls.push_back("Design " + id);
        designs.push_back(id);
    }
    void AddProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2,
                             const std::string& p3, int score) override {
        // The text entry marks just the place in the call order; status, parts and score are in
        // progressions.
        calls.push_back("Progression");
        progressions.push_back({status, p1, p2, p3, score});
    }
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> available;
    std::vector<std::string> keys;
    std::vector<std::string> designs;
    std::vector<Progression> progressions;
};

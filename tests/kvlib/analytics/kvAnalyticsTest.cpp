/*
 * Checks how one call on the analytics service fans out to Firebase, GameAnalytics and the
 * Facebook messages sent through the platform host. The fixture plugs recording fakes into static
 * SDK pointers, Start installs the services and drops what installation recorded, and a test then
 * makes its calls and compares the recordings. Tables of cases cover events, progressions and user
 * properties. Property names, keys and SDK pointers are static state shared between tests, so the
 * fixture sets them before a test and resets them after it.
 */
#include "AnalyticsTestSupport.h"
#include "tests/kvlib/core/PlatformTestSupport.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvFirebase.h"
#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Params = std::vector<kvAnalyticsParam>;
using Messages = std::vector<PlatformMessage>;

// Firebase entry point whose application can be made to fail. Set fail before Start, because the
// application is requested during installation.
class AppSDK : public kvFirebaseSDK {
  public:
    std::unique_ptr<kvFirebaseApp> CreateApp() override {
        return fail ? nullptr : std::make_unique<kvFirebaseApp>();
    }
    bool fail = false;
};

// The analytics service as the application builds it: Firebase first, properties registered,
// keys and version set, then installed.
class Analytics : public ::testing::Test {
  protected:
    // The service members are constructed before SetUp runs, so the values set here can take
    // effect only because the service reads them at Install and not in its constructor.
    void SetUp() override {
        // A key setting of the machine running the tests would replace the configured keys.
        unsetenv(kvAnalytics::GAME_KEY_VARIABLE);
        unsetenv(kvAnalytics::SECRET_KEY_VARIABLE);
        // Registration order decides the GameAnalytics dimension: ads_config becomes dimension 1
        // and instant dimension 2. Leftover names from another test would shift these numbers,
        // hence the clear first.
        kvAnalytics::PROPERTIES.clear();
        kvAnalytics::AddUserProperty("ads_config");
        kvAnalytics::AddUserProperty("instant");
        kvAnalytics::GAMEANALYTICS_GAME_KEY = GAME_KEY;
        kvAnalytics::GAMEANALYTICS_SECRET_KEY = SECRET_KEY;
        kvGame::_version_name = "1.4.2";
        kvFirebase::SetSDK(&appSDK);
        kvAnalytics::SetSDKs(&firebaseSDK, &gaSDK);
    }
    // The static pointers refer to members of this fixture, which is destroyed after the test.
    // Resetting them keeps later tests from reaching dead fakes, and AnalyticsWithoutBackEnds
    // depends on finding no SDK set.
    void TearDown() override {
        kvFirebase::SetSDK(nullptr);
        kvAnalytics::SetSDKs(nullptr, nullptr);
        kvAnalytics::PROPERTIES.clear();
        kvAnalytics::GAMEANALYTICS_GAME_KEY.clear();
        kvAnalytics::GAMEANALYTICS_SECRET_KEY.clear();
    }
    // Firebase is installed first because analytics needs its application. Afterwards just the
    // call lists and the sent messages are emptied; keys, available values, typed events and
    // captured logs keep what installation left in them.
    void Start() {
        firebase.Install();
        analytics.Install();
        firebaseSDK.calls.clear();
        gaSDK.calls.clear();
        host.sent.clear();
    }

    static constexpr const char* GAME_KEY = "0123456789abcdef0123456789abcdef";
    static constexpr const char* SECRET_KEY = "00112233445566778899aabbccddeeff00112233";

    // Members are destroyed in reverse order, so the two services go away before the fakes, the
    // host and the log capture they may use.
    PlatformStatics statics;
    engine::LogCapture logs;
    RecordingHost host;
    AppSDK appSDK;
    FakeFirebaseAnalytics firebaseSDK;
    FakeGameAnalytics gaSDK;
    kvFirebase firebase;
    kvAnalytics analytics;
};

// Uses Install directly instead of Start, since Start would clear the very calls that are compared
// here. The build and the dimensions have to be set before GameAnalytics is initialized, and the
// exact list fixes that order.
TEST_F(Analytics, InstallSetsUpBothBackEndsInOrder) {
    kvAnalytics::AddUserProperty("third");
    kvAnalytics::AddUserProperty("fourth"); // beyond the three dimensions
    firebase.Install();
    analytics.Install();
    // Registering a property sends nothing to Firebase under its name; the registered names show
    // up there once a value is set.
    EXPECT_EQ(firebaseSDK.calls, (std::vector<std::string>{"Initialize", "SetUserProperty test=no"}));
    EXPECT_EQ(gaSDK.calls, (std::vector<std::string>{"AttachPlatform", "InfoLog off", "VerboseLog off",
                                                     "ConfigureDimension 1", "ConfigureDimension 2",
                                                     "ConfigureDimension 3", "Build 1.4.2", "Initialize"}));
    ASSERT_EQ(gaSDK.available.size(), 3u);
    // The values of a dimension are the property name plus a two-digit number from 00. With a last
    // value of instant19 that makes 20 values, and index 7 of the third list is third07.
    EXPECT_EQ(gaSDK.available[0].size(), static_cast<size_t>(kvAnalytics::PROPERTY_VALUES));
    EXPECT_EQ(gaSDK.available[0].front(), "ads_config00");
    EXPECT_EQ(gaSDK.available[1].back(), "instant19");
    EXPECT_EQ(gaSDK.available[2][7], "third07");
    EXPECT_EQ(gaSDK.keys, (std::vector<std::string>{GAME_KEY, SECRET_KEY}));
}

// Environment variables win over the configured static keys. They are set after the service was
// constructed and before Start, which is where they are read.
TEST_F(Analytics, SettingsReplaceTheConfiguredKeysAndNoKeyIsLogged) {
    const std::string gameKey = "fedcba9876543210fedcba9876543210";
    const std::string secretKey = "ffeeddccbbaa99887766554433221100ffeeddcc";
    setenv(kvAnalytics::GAME_KEY_VARIABLE, gameKey.c_str(), 1);
    setenv(kvAnalytics::SECRET_KEY_VARIABLE, secretKey.c_str(), 1);
    Start();
    // Removed straight after installation so that the settings do not leak into other tests of
    // this process. The keys have already been handed over by then.
    unsetenv(kvAnalytics::GAME_KEY_VARIABLE);
    unsetenv(kvAnalytics::SECRET_KEY_VARIABLE);
    analytics.AddEvent("ui", "action", "play");
    analytics.AddProgressionEvent(kvAnalytics::PE_FAIL, "level", "1", "2", 0);
    EXPECT_EQ(gaSDK.keys, (std::vector<std::string>{gameKey, secretKey}));
    // Searches for the replaced keys as well as the used ones. The two events above run first, so
    // whatever they log is searched too.
    for (const std::string& key : {gameKey, secretKey, std::string(GAME_KEY), std::string(SECRET_KEY)})
        EXPECT_FALSE(logs.contains(key));
}

// A null application switches Firebase off without stopping the rest: the same event and property
// calls still reach GameAnalytics, and the reason is logged.
TEST_F(Analytics, WithoutAFirebaseApplicationOnlyGameAnalyticsHears) {
    appSDK.fail = true;
    Start();
    EXPECT_TRUE(logs.contains("Firebase Analytics stays off"));
    analytics.AddEvent("ui", "action", "play");
    analytics.SetUserProperty("instant", 1);
    EXPECT_TRUE(firebaseSDK.calls.empty());
    EXPECT_EQ(gaSDK.calls, (std::vector<std::string>{"Design ui:play", "Dimension 2=instant01"}));
}

// Uses no fixture, so neither SDK is set and Install has nothing to connect to. The Facebook
// message does not depend on an SDK; it goes through the host, so completing a level still
// produces one.
TEST(AnalyticsWithoutBackEnds, CallsAreSkipped) {
    RecordingHost host;
    kvAnalytics analytics;
    analytics.Install();
    analytics.AddEvent("ui", "action", "play");
    analytics.SetCurrentScreen("menu");
    analytics.AddProgressionEvent(kvAnalytics::PE_COMPLETE, "level", "0", "1", 10);
    EXPECT_EQ(host.sent, (Messages{{"facebook", {"complete_level", "0:1"}}}));
}

// One AddEvent call with what the two back ends should receive: params for Firebase and design for
// GameAnalytics. The number is passed along with the last key, so it is sent only when that key is
// not empty.
struct EventCase {
    std::string label;
    std::vector<std::string> args; // name, key1, value1, key2, value2, key3, value3, number key
    double number;
    Params params;
    std::string design;
    bool successWarning;
};

class AnalyticsEvents : public Analytics, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnalyticsEvents, BuildParametersAndDesignEvent) {
    Start();
    const EventCase& c = GetParam();
    std::vector<std::string> a = c.args;
    // Cases list their arguments up to the last one they need; resizing fills the rest with empty
    // strings, which the service treats as absent.
    a.resize(8);
    EXPECT_TRUE(analytics.AddEvent(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], c.number));
    ASSERT_EQ(firebaseSDK.events.size(), 1u);
    EXPECT_EQ(firebaseSDK.events[0], (FakeFirebaseAnalytics::Event{a[0], c.params}));
    EXPECT_EQ(gaSDK.designs, std::vector<std::string>{c.design});
    // Comparing two booleans checks both directions: the warning must appear where the case
    // expects it and must be missing elsewhere.
    EXPECT_EQ(logs.contains("value for success param key must be 0 or 1"), c.successWarning);
    EXPECT_TRUE(host.sent.empty());
}

// Firebase gets key and value pairs, while the design event is the name followed by the non-empty
// values, without keys or the number. In GapInTheMiddle the empty ad_state drops out of both,
// leaving ads:interstitial:loaded. The success key is special: its text becomes an integer, and
// "yes" becomes 0 with a warning although the design event keeps cloud:yes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyticsEvents,
    ::testing::Values(
        EventCase{"OneText", {"ui", "action", "play"}, 0, {{"action", "play"}}, "ui:play", false},
        EventCase{"SuccessOne", {"cloud", "success", "1"}, 0, {{"success", int64_t{1}}}, "cloud:1", false},
        EventCase{"SuccessZero", {"cloud", "success", "0"}, 0, {{"success", int64_t{0}}}, "cloud:0", false},
        EventCase{
            "SuccessOther", {"cloud", "success", "yes"}, 0, {{"success", int64_t{0}}}, "cloud:yes", true},
        EventCase{"AllEmpty", {"ui", "action", "", "info", "", "param1", ""}, 0, {}, "ui", false},
        EventCase{"GapInTheMiddle",
                  {"ads", "ad_type", "interstitial", "ad_state", "", "info", "loaded"},
                  0,
                  {{"ad_type", "interstitial"}, {"info", "loaded"}},
                  "ads:interstitial:loaded",
                  false},
        EventCase{"ThreeTextsAndANumber",
                  {"ui", "action", "a", "info", "b", "param1", "c", "time"},
                  2.5,
                  {{"action", "a"}, {"info", "b"}, {"param1", "c"}, {"time", 2.5}},
                  "ui:a:b:c",
                  false},
        EventCase{
            "NumberOnly", {"fps", "", "", "", "", "", "", "value"}, 60, {{"value", 60.0}}, "fps", false}),
    [](const auto& test) { return test.param.label; });

// Completing the tutorial adds one Facebook message with an empty second argument; beginning it
// adds none. Both go to GameAnalytics under their own names.
TEST_F(Analytics, TutorialCompleteAlsoGoesToFacebook) {
    Start();
    analytics.AddEvent(kvAnalytics::EventTutorialComplete);
    analytics.AddEvent(kvAnalytics::EventTutorialBegin);
    EXPECT_EQ(host.sent, (Messages{{"facebook", {"complete_tuto", ""}}}));
    EXPECT_EQ(gaSDK.designs, (std::vector<std::string>{"tutorial_complete", "tutorial_begin"}));
}

// One progression call with the expected result per back end. An empty facebook list means that no
// message may be sent.
struct ProgressionCase {
    std::string label;
    kvAnalytics::PEType kind;
    std::string subname;
    FakeFirebaseAnalytics::Event firebase;
    kvGameAnalyticsSDK::ProgressionStatus status;
    Messages facebook;
};

class AnalyticsProgression : public Analytics, public ::testing::WithParamInterface<ProgressionCase> {};

// The score of 42 reaches GameAnalytics but is absent from the expected Firebase parameters, so
// adding it there would break the exact comparison.
TEST_P(AnalyticsProgression, ReachesEveryBackEnd) {
    Start();
    const ProgressionCase& c = GetParam();
    analytics.AddProgressionEvent(c.kind, "level", "3", c.subname, 42);
    EXPECT_EQ(firebaseSDK.events, std::vector<FakeFirebaseAnalytics::Event>{c.firebase});
    std::vector<FakeGameAnalytics::Progression> progression{{c.status, "level", "3", c.subname, 42}};
    EXPECT_EQ(gaSDK.progressions, progression);
    // Firebase receives progressions as ordinary events, but GameAnalytics must not also get a
    // design event for the same step.
    EXPECT_TRUE(gaSDK.designs.empty());
    EXPECT_EQ(host.sent, c.facebook);
}

// Firebase has one level_end event for both outcomes, told apart by success 1 or 0. The parts "3"
// and "12" join to 3:12; with an empty subname the colon goes too and 3 remains. Facebook hears
// about completion only.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AnalyticsProgression,
    ::testing::Values(
        ProgressionCase{"Start",
                        kvAnalytics::PE_START,
                        "12",
                        {"level_start", {{"level_name", "3:12"}, {"level_type", "level"}}},
                        kvGameAnalyticsSDK::PROGRESSION_START,
                        {}},
        ProgressionCase{
            "Complete",
            kvAnalytics::PE_COMPLETE,
            "12",
            {"level_end", {{"level_name", "3:12"}, {"success", int64_t{1}}, {"level_type", "level"}}},
            kvGameAnalyticsSDK::PROGRESSION_COMPLETE,
            {{"facebook", {"complete_level", "3:12"}}}},
        ProgressionCase{
            "Fail",
            kvAnalytics::PE_FAIL,
            "12",
            {"level_end", {{"level_name", "3:12"}, {"success", int64_t{0}}, {"level_type", "level"}}},
            kvGameAnalyticsSDK::PROGRESSION_FAIL,
            {}},
        ProgressionCase{
            "CompleteWithoutSubname",
            kvAnalytics::PE_COMPLETE,
            "",
            {"level_end", {{"level_name", "3"}, {"success", int64_t{1}}, {"level_type", "level"}}},
            kvGameAnalyticsSDK::PROGRESSION_COMPLETE,
            {{"facebook", {"complete_level", "3"}}}}),
    [](const auto& test) { return test.param.label; });

// One SetUserProperty call with the exact call lists expected from both fakes. An empty
// gameAnalytics list means that the property has no dimension.
struct PropertyCase {
    std::string label;
    std::string name;
    int value;
    std::vector<std::string> firebase;
    std::vector<std::string> gameAnalytics;
    std::string logLine; // empty: none expected
};

class AnalyticsProperties : public Analytics, public ::testing::WithParamInterface<PropertyCase> {};

// The extra names are registered before Start because the dimensions are configured during
// installation. With four names, the last has no dimension left.
TEST_P(AnalyticsProperties, MapOntoFirebaseAndDimensions) {
    kvAnalytics::AddUserProperty("third");
    kvAnalytics::AddUserProperty("fourth");
    Start();
    const PropertyCase& c = GetParam();
    analytics.SetUserProperty(c.name, c.value);
    EXPECT_EQ(firebaseSDK.calls, c.firebase);
    EXPECT_EQ(gaSDK.calls, c.gameAnalytics);
    if (c.logLine.empty()) {
        // Searches for the bare word, so a log line that mentions a property for another reason
        // also fails the case.
        EXPECT_FALSE(logs.contains("property"));
    } else {
        EXPECT_TRUE(logs.contains(c.logLine));
    }
}

// Values are written as the name plus two digits, so 2 gives ads_config02. The valid range ends at
// 19: a value of 20 is logged as out of range but still sent to both back ends. An unregistered
// name is logged too and still reaches Firebase.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyticsProperties,
    ::testing::Values(
        PropertyCase{"First",
                     "ads_config",
                     2,
                     {"SetUserProperty ads_config=ads_config02"},
                     {"Dimension 1=ads_config02"},
                     ""},
        PropertyCase{
            "Second", "instant", 1, {"SetUserProperty instant=instant01"}, {"Dimension 2=instant01"}, ""},
        PropertyCase{"Third", "third", 19, {"SetUserProperty third=third19"}, {"Dimension 3=third19"}, ""},
        PropertyCase{"FourthHasNoDimension", "fourth", 5, {"SetUserProperty fourth=fourth05"}, {}, ""},
        PropertyCase{"OutOfRange",
                     "instant",
                     20,
                     {"SetUserProperty instant=instant20"},
                     {"Dimension 2=instant20"},
                     "invalid value range for property"},
        PropertyCase{"Unregistered",
                     "other",
                     3,
                     {"SetUserProperty other=other03"},
                     {},
                     "property not set. Call AddUserProperty"}),
    [](const auto& test) { return test.param.label; });

// An unknown name is given the list size as its index. Here that is 2, which maps to dimension 3;
// in the Unregistered case above the list holds four names, so the index lies past the last
// dimension and GameAnalytics gets nothing.
TEST_F(Analytics, AnUnregisteredPropertyTakesTheIndexAfterTheList) {
    Start(); // two properties: the next index is the third dimension
    analytics.SetUserProperty("other", 3);
    EXPECT_EQ(gaSDK.calls, std::vector<std::string>{"Dimension 3=other03"});
}

// Three calls with different reach. A screen change uses Firebase's own screen call but becomes a
// design event for GameAnalytics, an ad view goes to all three receivers, and GAEvent goes to
// GameAnalytics alone. The empty second part of GAEvent is skipped, which gives a:c:d and not
// a::c:d.
TEST_F(Analytics, ScreensAdViewsAndDesignEvents) {
    Start();
    analytics.SetCurrentScreen("menu");
    analytics.AddAdViewEvent("interstitial");
    analytics.GAEvent("a", "", "c", "d");
    EXPECT_EQ(firebaseSDK.calls, (std::vector<std::string>{"SetCurrentScreen menu", "LogEvent ad_view"}));
    EXPECT_EQ(firebaseSDK.events.back().params, (Params{{"info", "interstitial"}}));
    EXPECT_EQ(gaSDK.designs,
              (std::vector<std::string>{"change_screen:menu", "ad_view:interstitial", "a:c:d"}));
    EXPECT_EQ(host.sent, (Messages{{"facebook", {"ad_show", "interstitial"}}}));
}

// The call is logged and dropped. Neither fake may see it, not even as a plain event.
TEST_F(Analytics, ResourceEventsAreNotSupported) {
    Start();
    analytics.AddResourceEvent("gold", 10);
    EXPECT_TRUE(logs.contains("Not supported"));
    EXPECT_TRUE(firebaseSDK.calls.empty());
    EXPECT_TRUE(gaSDK.calls.empty());
}

TEST_F(Analytics, CoreServicesReportThroughTheReporter) {
    Start();
    // Installed analytics must be the reporter that core code finds through the interface, which
    // lets such code report without knowing the concrete class.
    ASSERT_EQ(kvAnalyticsReporter::Get(), &analytics);
    // One key and value take the same path as AddEvent, so both back ends hear of it.
    kvAnalyticsReporter::Get()->ReportEvent("notification_registered", "info", "tok");
    EXPECT_EQ(firebaseSDK.events.back(),
              (FakeFirebaseAnalytics::Event{"notification_registered", {{"info", "tok"}}}));
    EXPECT_EQ(gaSDK.designs.back(), "notification_registered:tok");
}

// Creating a second instance logs a complaint but still replaces the first in both static
// pointers. Destruction clears them only if they refer to the instance being destroyed, otherwise
// removing the older one would disconnect the newer.
TEST(AnalyticsLifetime, TheNewestInstanceIsTheReporterUntilItGoes) {
    engine::LogCapture logs;
    auto first = std::make_unique<kvAnalytics>();
    auto second = std::make_unique<kvAnalytics>();
    EXPECT_TRUE(logs.contains("already existing singleton"));
    EXPECT_EQ(kvAnalytics::Get(), second.get());
    EXPECT_EQ(kvAnalyticsReporter::Get(), second.get());
    first.reset(); // not the current one: the current stays
    EXPECT_EQ(kvAnalytics::Get(), second.get());
    second.reset();
    EXPECT_EQ(kvAnalytics::Get(), nullptr);
    EXPECT_EQ(kvAnalyticsReporter::Get(), nullptr);
}

} // namespace

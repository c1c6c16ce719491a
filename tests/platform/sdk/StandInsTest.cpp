#include "SdkTestSupport.h"

#include "platform/sdk/SdkStandIns.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvFirebase.h"
#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::FacebookStandIn;
using platform::FirebaseAnalyticsStandIn;
using platform::GameAnalyticsStandIn;
using platform::JsonLinesFile;
using platform::SdkStandIns;

// The lengths matter: 32 hexadecimal digits here and 40 in the next constant, which is what the
// descriptions of well-formed keys below expect.
constexpr const char* GAME_KEY = "0123456789abcdef0123456789abcdef";
constexpr const char* SECRET_KEY = "00112233445566778899aabbccddeeff00112233";

// Each test gets its own directory and log capture, so file names can repeat between tests without
// their lines mixing.
class StandIns : public ::testing::Test {
  protected:
    std::shared_ptr<JsonLinesFile> File(const std::string& name) {
        return std::make_shared<JsonLinesFile>(dir.path + name);
    }
    std::vector<Json::Value> Lines(const std::string& name) { return ReadJsonLines(dir.path + name); }

    SdkTempDir dir;
    engine::LogCapture logs;
};

// --- Firebase application

TEST_F(StandIns, TheFirebaseApplicationFailsOnlyWhenSwitched) {
    platform::FirebaseAppStandIn app(File("f.jsonl"));
    EXPECT_NE(app.CreateApp(), nullptr);
    app.setFailing(true);
    EXPECT_EQ(app.CreateApp(), nullptr);
    // Both attempts are written to the file, but only the successful one is counted.
    EXPECT_EQ(app.createdCount(), 1);
    std::vector<Json::Value> lines = Lines("f.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0]["created"].asBool());
    EXPECT_FALSE(lines[1]["created"].asBool());
}

// --- Firebase Analytics

TEST_F(StandIns, FirebaseAnalyticsRecordsTypedParametersInOrder) {
    FirebaseAnalyticsStandIn firebase(File("f.jsonl"));
    kvFirebaseApp app;
    firebase.Initialize(app);
    firebase.SetUserProperty("instant", "instant01");
    firebase.SetCurrentScreen("menu");
    // One text, one whole number and one floating-point number: the C++ type of each value decides
    // how it appears in the file, so success must come back as 0 and not as false or "0".
    std::vector<kvAnalyticsParam> params{{"level_name", "3:12"}, {"success", int64_t{0}}, {"time", 12.0}};
    firebase.LogEvent("level_end", params);

    EXPECT_EQ(firebase.calls(), (std::vector<std::string>{"initialize", "set_user_property",
                                                          "set_current_screen", "log_event"}));
    ASSERT_EQ(firebase.events().size(), 1u);
    EXPECT_EQ(firebase.events()[0].params, params);
    EXPECT_EQ(firebase.userProperties().at("instant"), "instant01");
    EXPECT_EQ(firebase.screens(), std::vector<std::string>{"menu"});
    EXPECT_TRUE(firebase.flags().empty());

    std::vector<Json::Value> lines = Lines("f.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    // The file and the list in memory must tell the same story, call by call.
    EXPECT_EQ(CallsIn(lines), firebase.calls());
    const Json::Value& event = lines[3];
    EXPECT_EQ(event["name"].asString(), "level_end");
    EXPECT_EQ(event["params"]["level_name"].asString(), "3:12");
    EXPECT_TRUE(event["params"]["success"].isInt());
    EXPECT_EQ(event["params"]["success"].asInt(), 0);
    // isDouble accepts whole numbers too, so it cannot show that 12.0 kept its point; the search
    // in the raw text does that.
    EXPECT_TRUE(event["params"]["time"].isDouble());
    // The file keeps the parameters' order and shows a number as a number with a point.
    EXPECT_NE(
        ReadText(dir.path + "f.jsonl").find(R"("params":{"level_name":"3:12","success":0,"time":12.0})"),
        std::string::npos);
}

TEST_F(StandIns, FirebaseAnalyticsFlagsWhatTheSDKWouldRefuse) {
    FirebaseAnalyticsStandIn firebase(File("f.jsonl"), true);
    // This call is flagged but still written, which is why four lines are expected below: early,
    // initialize, many and the screen change.
    firebase.LogEvent("early", {});
    kvFirebaseApp app;
    firebase.Initialize(app);
    // Five parameters, one over the limit of 4 named in the flag. The log line expected below
    // still lists all five, so nothing is cut off.
    firebase.LogEvent("many", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    std::thread other([&] { firebase.SetCurrentScreen("elsewhere"); });
    // The join makes sure the other thread's call has finished before the flags and the file are
    // read.
    other.join();

    EXPECT_EQ(firebase.flags(),
              (std::vector<std::string>{"called before initialize", "more than 4 parameters in many",
                                        "called off the main thread"}));
    std::vector<Json::Value> lines = Lines("f.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["flag"].asString(), "called before initialize");
    EXPECT_FALSE(lines[1].isMember("flag"));
    EXPECT_TRUE(logs.contains("Firebase event many a=1 b=2 c=3 d=4 e=5"));
    EXPECT_TRUE(logs.contains("called off the main thread"));
}

// --- GameAnalytics

class GameAnalyticsFixture : public StandIns {
  protected:
    void Configure() {
        ga.ConfigureAvailableCustomDimensions(1, {"ads_config00", "ads_config01"});
        ga.ConfigureAvailableCustomDimensions(2, {"instant00", "instant01"});
        ga.ConfigureBuild("1.4");
        ga.Initialize(GAME_KEY, SECRET_KEY);
    }
    GameAnalyticsStandIn ga{File("ga.jsonl")};
};

TEST_F(GameAnalyticsFixture, RecordsEventsWithTheirDimensions) {
    ga.AttachPlatform();
    ga.SetEnabledInfoLog(false);
    ga.SetEnabledVerboseLog(false);
    Configure();
    ga.SetCustomDimension(2, "instant01");
    ga.AddDesignEvent("ui:play");
    ga.AddProgressionEvent(kvGameAnalyticsSDK::PROGRESSION_FAIL, "level", "3", "12", 7);

    EXPECT_TRUE(ga.flags().empty());
    EXPECT_FALSE(ga.infoLog());
    EXPECT_FALSE(ga.verboseLog());
    EXPECT_EQ(ga.build(), "1.4");
    EXPECT_EQ(ga.customDimension(2), "instant01");
    EXPECT_EQ(ga.designEvents(), std::vector<std::string>{"ui:play"});
    EXPECT_EQ(ga.progressionEvents(), (std::vector<GameAnalyticsStandIn::Progression>{
                                          {kvGameAnalyticsSDK::PROGRESSION_FAIL, "level", "3", "12", 7}}));

    std::vector<Json::Value> lines = Lines("ga.jsonl");
    EXPECT_EQ(CallsIn(lines), ga.calls());
    // The progression event is the last call, so its line is the last one whatever came before.
    const Json::Value& progression = lines.back();
    EXPECT_EQ(progression["status"].asString(), "fail");
    EXPECT_EQ(progression["progression01"].asString(), "level");
    EXPECT_EQ(progression["progression02"].asString(), "3");
    EXPECT_EQ(progression["progression03"].asString(), "12");
    EXPECT_EQ(progression["score"].asInt(), 7);
    // The dimension was set by an earlier call, yet the event's own line carries it.
    EXPECT_EQ(progression["custom02"].asString(), "instant01");
    // The three calls before Configure take indexes 0 to 2, so index 3 is the first list of
    // dimension values, which has two entries.
    EXPECT_EQ(lines[3]["values"].size(), 2u);
}

TEST_F(GameAnalyticsFixture, KeysAreDescribedNeverWritten) {
    Configure();
    // A second call with one malformed and one empty key covers the other two descriptions and the
    // flag for initializing twice. It lands at index 4, right after the four lines from Configure.
    ga.Initialize("not-a-key", "");
    std::string text = ReadText(dir.path + "ga.jsonl");
    EXPECT_EQ(text.find(GAME_KEY), std::string::npos);
    EXPECT_EQ(text.find(SECRET_KEY), std::string::npos);
    // Even a malformed key must not be echoed, since it may be a real one with a typing mistake.
    EXPECT_EQ(text.find("not-a-key"), std::string::npos);
    std::vector<Json::Value> lines = Lines("ga.jsonl");
    EXPECT_EQ(lines[3]["game_key"].asString(), "32 hexadecimal digits");
    EXPECT_EQ(lines[3]["secret_key"].asString(), "40 hexadecimal digits");
    EXPECT_EQ(lines[4]["game_key"].asString(), "malformed");
    EXPECT_EQ(lines[4]["secret_key"].asString(), "missing");
    EXPECT_EQ(lines[4]["flag"].asString(), "initialized twice");
    EXPECT_FALSE(logs.contains(GAME_KEY));
    EXPECT_FALSE(logs.contains("not-a-key"));
}

// One key, the number of digits it should have, and the description expected for it.
struct KeyCase {
    std::string key;
    size_t digits;
    std::string description;
};

class KeyShapes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyShapes, AreJudgedByLengthAndDigits) {
    EXPECT_EQ(GameAnalyticsStandIn::describeKey(GetParam().key, GetParam().digits), GetParam().description);
}

// Upper-case digits are accepted. SECRET_KEY has valid digits but 40 of them where 32 are asked
// for, and the fourth key has the right length but ends in "g"; both are malformed. An empty key
// is reported as missing instead.
INSTANTIATE_TEST_SUITE_P(Keys, KeyShapes,
                         ::testing::Values(KeyCase{GAME_KEY, 32, "32 hexadecimal digits"},
                                           KeyCase{"0123456789ABCDEF0123456789ABCDEF", 32,
                                                   "32 hexadecimal digits"},
                                           KeyCase{SECRET_KEY, 32, "malformed"},
                                           KeyCase{"0123456789abcdef0123456789abcdeg", 32, "malformed"},
                                           KeyCase{"", 40, "missing"}));

TEST_F(GameAnalyticsFixture, FlagsUnconfiguredDimensionValuesAndKeepsThePreviousOne) {
    Configure();
    ga.SetCustomDimension(1, "ads_config01");
    // This value is not in the list given for dimension 1, so it is flagged and ads_config01 stays
    // in force.
    ga.SetCustomDimension(1, "ads_config07");
    ga.SetCustomDimension(3, "third00"); // nothing configured for 3
    // Here the dimension number itself is refused, with a different flag from the one for an
    // unknown value.
    ga.SetCustomDimension(4, "x");
    EXPECT_EQ(ga.flags(),
              (std::vector<std::string>{"value ads_config07 is not configured for custom dimension 1",
                                        "value third00 is not configured for custom dimension 3",
                                        "no custom dimension 4"}));
    EXPECT_EQ(ga.customDimension(1), "ads_config01");
    EXPECT_EQ(ga.customDimension(3), "");
    EXPECT_TRUE(logs.contains("GameAnalytics stand-in: value ads_config07 is not configured"));
}

// A flag does not drop the event: "early" stays in the list beside "late". The flag belongs to the
// single call, so the last line, written after Initialize, has none.
TEST_F(GameAnalyticsFixture, FlagsEventsBeforeInitialize) {
    ga.AddDesignEvent("early");
    ga.AddProgressionEvent(kvGameAnalyticsSDK::PROGRESSION_START, "level", "0", "1", 0);
    Configure();
    ga.AddDesignEvent("late");
    EXPECT_EQ(ga.flags(), (std::vector<std::string>{"event before initialize", "event before initialize"}));
    EXPECT_EQ(ga.designEvents(), (std::vector<std::string>{"early", "late"}));
    std::vector<Json::Value> lines = Lines("ga.jsonl");
    EXPECT_EQ(lines.front()["flag"].asString(), "event before initialize");
    EXPECT_FALSE(lines.back().isMember("flag"));
}

// --- Facebook

TEST_F(StandIns, FacebookRecordsItsThreeEventsAndFlagsOthers) {
    FacebookStandIn facebook(File("fb.jsonl"));
    facebook.logEvent("complete_level", "0:3");
    facebook.logEvent("ad_show", "interstitial");
    // An empty value is fine for a known event and raises no flag.
    facebook.logEvent("complete_tuto", "");
    // The name is outside the known three, so it is flagged, but the event is still recorded and
    // written as the fourth line.
    facebook.logEvent("purchase", "gold");
    EXPECT_EQ(facebook.events(), (std::vector<FacebookStandIn::Event>{{"complete_level", "0:3"},
                                                                      {"ad_show", "interstitial"},
                                                                      {"complete_tuto", ""},
                                                                      {"purchase", "gold"}}));
    EXPECT_EQ(facebook.flags(), std::vector<std::string>{"unknown event purchase"});
    std::vector<Json::Value> lines = Lines("fb.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"].asString(), "complete_level");
    EXPECT_EQ(lines[0]["value"].asString(), "0:3");
}

// --- The bundle, driven by the framework's services

class Bundle : public StandIns {
  protected:
    void SetUp() override {
        // The order counts: "instant" is second, and its value is expected in custom02 of the
        // GameAnalytics lines.
        kvAnalytics::PROPERTIES = {"ads_config", "instant"};
        kvAnalytics::GAMEANALYTICS_GAME_KEY = GAME_KEY;
        kvAnalytics::GAMEANALYTICS_SECRET_KEY = SECRET_KEY;
        kvGame::_version_name = "2.1";
    }
    void TearDown() override {
        kvAnalytics::PROPERTIES.clear();
        kvAnalytics::GAMEANALYTICS_GAME_KEY.clear();
        kvAnalytics::GAMEANALYTICS_SECRET_KEY.clear();
        kvGame::_version_name.clear();
    }
};

TEST_F(Bundle, TheServicesWriteEachBackEndsFile) {
    {
        SdkStandIns sdks({dir.path});
        sdks.install();
        kvFirebase firebase;
        kvAnalytics analytics;
        firebase.Install();
        analytics.Install();
        // The number 1 is expected to arrive as "instant01", the property name followed by two
        // digits, which is also the form of the configured dimension values.
        analytics.SetUserProperty("instant", 1);
        analytics.AddProgressionEvent(kvAnalytics::PE_COMPLETE, "level", "0", "2", 5);
        EXPECT_TRUE(sdks.gameAnalytics().flags().empty());
        EXPECT_TRUE(sdks.firebaseAnalytics().flags().empty());
    }
    EXPECT_EQ(kvFirebase::GetSDK(), nullptr); // the bundle took itself out
    EXPECT_EQ(kvAnalytics::GetFirebaseSDK(), nullptr);

    // The test sets one property itself, yet Firebase is expected to receive two set_user_property
    // calls, while GameAnalytics gets a single set_custom_dimension.
    EXPECT_EQ(CallsIn(Lines(SdkStandIns::FIREBASE_FILE)),
              (std::vector<std::string>{"create_app", "initialize", "set_user_property", "set_user_property",
                                        "log_event"}));
    std::vector<Json::Value> ga = Lines(SdkStandIns::GAMEANALYTICS_FILE);
    EXPECT_EQ(CallsIn(ga),
              (std::vector<std::string>{"attach_platform", "set_enabled_info_log", "set_enabled_verbose_log",
                                        "configure_available_custom_dimensions",
                                        "configure_available_custom_dimensions", "configure_build",
                                        "initialize", "set_custom_dimension", "add_progression_event"}));
    // Index 5 is configure_build, after the platform call, two log switches and two dimension
    // lists. Its value comes from kvGame::_version_name.
    EXPECT_EQ(ga[5]["build"].asString(), "2.1");
    EXPECT_EQ(ga.back()["custom02"].asString(), "instant01");
    for (const char* file : {SdkStandIns::FIREBASE_FILE, SdkStandIns::GAMEANALYTICS_FILE}) {
        // The raw text is searched, so a key would be found in whatever member it had been written
        // to.
        std::string text = ReadText(dir.path + file);
        EXPECT_EQ(text.find(GAME_KEY), std::string::npos) << file;
        EXPECT_EQ(text.find(SECRET_KEY), std::string::npos) << file;
    }
}

TEST_F(Bundle, AFailingFirebaseLeavesAnalyticsToGameAnalytics) {
    SdkStandIns sdks({dir.path, false, true});
    sdks.install();
    kvFirebase firebase;
    kvAnalytics analytics;
    firebase.Install();
    analytics.Install();
    analytics.AddEvent("ui", "action", "play");
    EXPECT_EQ(firebase.GetApp(), nullptr);
    EXPECT_FALSE(sdks.firebaseAnalytics().initialized());
    EXPECT_TRUE(sdks.firebaseAnalytics().events().empty());
    // GameAnalytics still gets the event. Its name joins the first and last arguments, "ui" and
    // "play"; the middle one, "action", does not appear.
    EXPECT_EQ(sdks.gameAnalytics().designEvents(), std::vector<std::string>{"ui:play"});
}

} // namespace

/*
 * Exercises the remote configuration: defaults, a download merged into the saved record, retries
 * after failures, and the choice of server address. Requests go to a scripted transport instead of
 * the network, and time moves only when a test calls Frame() or Run(). Config.Start() connects the
 * saved record; from then on the downloader asks for the values and the accepted ones are written
 * into that record, where the tests read them. Answers are packed JSON, so most tests build their
 * bodies with Packed(). The singletons, environment variables and service pointers are shared by
 * the whole process and have to be put back after use.
 */
#include "game/config/Config.h"
#include "game/config/ConfigDownloader.h"
#include "game/progress/SaveServices.h"

#include "tests/kvlib/analytics/AnalyticsTestSupport.h"

#include "kvlib/core/kvNet.h"
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Inflate.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"
#include "engine/io/ScriptedHttpTransport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using engine::ScriptedHttpTransport;
using Bytes = std::vector<uint8_t>;

constexpr const char* BASE = "http://127.0.0.1:9";
// The first request of a player without a saved variant: the game's short name is in the path and
// variant 0 in the query. Scripts are matched by this exact text.
constexpr const char* FIRST_URL = "http://127.0.0.1:9/kelvaro/qrn/config?_ID_ADS=0";

Bytes Packed(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    // Encodes in place: the plain text in the buffer is replaced by its packed form.
    kvGenerics::EncodeKV(bytes, KVFILE_PACKED);
    return bytes;
}

ScriptedHttpTransport::Reply PackedReply(const std::string& json) {
    // The 0 is the delay before the answer, so it is ready at the transport's next step.
    return {200, Packed(json), 0, {}};
}

// The configuration as the game runs it: tables filled, analytics present, a web service over a
// scripted transport, started on a saved record.
class ConfigFixture : public ::testing::Test {
  protected:
    // The members, Config among them, are already built when this body runs. The transport and the
    // base address must be set before the first Frame(), which may already send a request.
    ConfigFixture() {
        kvGenerics::SetGameInfo("qrn", "and", "com.example.quarn");
        kvAnalytics::PROPERTIES.clear();
        Config::Init();
        kvAnalytics::SetSDKs(nullptr, &ga);
        engine::HttpClient::getInstance()->setTransport(transport);
        config.GetDownloader().SetBaseURL(BASE);
    }
    // The client is reset first and the queue drained after it, so an answer still waiting is
    // dealt with while the members are alive. The analytics pointer is cleared because it points
    // at a member of this fixture.
    ~ConfigFixture() override {
        engine::HttpClient::reset();
        engine::MainThreadQueue::getInstance().drain();
        kvAnalytics::SetSDKs(nullptr, nullptr);
        kvAnalytics::PROPERTIES.clear();
    }

    // One frame of the services that matter here.
    void Frame(float dt = 1.0f / 60) {
        // Answers are delivered at the start of a frame and requests are sent at its end, in
        // config.Update(). A request sent in one frame is therefore answered in the next at the
        // earliest, which is why tests call Frame() twice after Start().
        transport->advance(dt);
        engine::MainThreadQueue::getInstance().drain();
        net.Update(dt);
        config.Update(dt);
    }
    // Frames of one second until the given time has passed.
    void Run(float seconds) {
        // A part of a second counts as a whole frame: Run(2.5f) would run three.
        for (float t = 0; t < seconds; t += 1)
            Frame(1);
    }
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const auto& request : transport->requests())
            urls.push_back(request.url);
        return urls;
    }

    FakeGameAnalytics ga;
    kvAnalytics analytics;
    std::shared_ptr<ScriptedHttpTransport> transport = std::make_shared<ScriptedHttpTransport>();
    kvNet net;
    Config config;
    // Config works on this very record and not on a copy, so received values show up here.
    ConfigData saved;
};

TEST_F(ConfigFixture, DefaultsApplyBeforeStart) {
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 120);
    EXPECT_EQ(config.GetParam("LEVELS_PLAYED_BETWEEN_ADS"), 2);
    EXPECT_EQ(config.GetParam("INTERSTITIAL_ADS_PER_DAY"), 0);
    EXPECT_EQ(config.Time(), 0);
    engine::LogCapture log;
    // An unknown key also yields 0, the same as the default of INTERSTITIAL_ADS_PER_DAY above;
    // only the log line tells the two apart.
    EXPECT_EQ(config.GetParam("NO_SUCH_KEY"), 0);
    EXPECT_TRUE(log.contains("could not find key in array"));
    // Nothing is fetched before the save is there.
    Run(3);
    EXPECT_TRUE(transport->requests().empty());
}

// Keys without a default are dropped, and "time" sets the clock without being stored as a
// parameter. The clock then runs on by frame time: one second later it reads 1700000000124.
TEST_F(ConfigFixture, DownloadMergesKnownKeysAndSetsTheServerTime) {
    transport->script(
        FIRST_URL,
        PackedReply(R"({"INTERSTITIAL_ADS_PER_DAY": 3, "SOMETHING_NEW": 9, "time": 1700000000123})"));
    config.Start(saved);
    Frame();
    Frame();
    ASSERT_TRUE(config.GetDownloader().IsDownloaded());
    EXPECT_EQ(saved.params, (ConfigData::Params{{"INTERSTITIAL_ADS_PER_DAY", 3}}));
    EXPECT_EQ(config.GetParam("INTERSTITIAL_ADS_PER_DAY"), 3);
    EXPECT_EQ(config.Time(), 1700000000123);
    Frame(1);
    EXPECT_EQ(config.Time(), 1700000000124);
    // One download per run.
    Run(30);
    EXPECT_EQ(Urls(), std::vector<std::string>{FIRST_URL});
}

TEST_F(ConfigFixture, VariantBecomesTheUserPropertyAndIsSentNextRun) {
    transport->script(FIRST_URL, PackedReply(R"({"_ID_ADS": 2, "time": 5})"));
    config.Start(saved);
    EXPECT_TRUE(ga.calls.empty()) << "variant 0 is not reported";
    Frame();
    Frame();
    EXPECT_EQ(saved.params.at("_ID_ADS"), 2);
    // The variant is written with two digits, so 2 becomes "ads_config02".
    EXPECT_EQ(ga.calls, std::vector<std::string>{"Dimension 1=ads_config02"});

    // The next run starts from the saved record and asks for its variant.
    ConfigData nextRun = saved;
    config.Start(nextRun);
    // This run's download is already done, so a new request has to be forced. It goes out at once,
    // with no frame needed.
    config.DEBUG_ForceDownload();
    EXPECT_EQ(Urls().back(), "http://127.0.0.1:9/kelvaro/qrn/config?_ID_ADS=2");
}

// The wait counts from the failure, which comes a frame after the request. The second request
// therefore falls a little after 10 seconds and the third a little after 20. The checks at 9.9,
// 10.2, 20.0 and 20.4 seconds stand on either side of those moments.
TEST_F(ConfigFixture, FailuresKeepTheSavedValuesAndRetryEveryTenSeconds) {
    saved.params["GAME_TIME_BETWEEN_ADS_SECONDS"] = 45;
    transport->setFallback(ScriptedHttpTransport::failure());
    config.Start(saved);
    // Frames of the real rate: the first request at once, each retry ten seconds after a failure.
    auto runFor = [this](float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame)
            Frame();
    };
    runFor(9.9f);
    EXPECT_EQ(transport->requests().size(), 1u);
    runFor(0.3f);
    EXPECT_EQ(transport->requests().size(), 2u);
    runFor(9.8f);
    EXPECT_EQ(transport->requests().size(), 2u);
    runFor(0.4f);
    EXPECT_EQ(transport->requests().size(), 3u);
    EXPECT_FALSE(config.GetDownloader().IsDownloaded());
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 45);
    EXPECT_EQ(config.Time(), 0);
}

// Merging replaces only the keys that the answer holds: the saved 45 stays and the 5 is added. The
// saved variant 3 is already part of the first request's address.
TEST_F(ConfigFixture, AnAnswerWithSomeKeysLeavesTheOtherSavedValues) {
    saved.params = {{"GAME_TIME_BETWEEN_ADS_SECONDS", 45}, {"_ID_ADS", 3}};
    transport->script("http://127.0.0.1:9/kelvaro/qrn/config?_ID_ADS=3",
                      PackedReply(R"({"INTERSTITIAL_ADS_PER_DAY": 5, "_ID_ADS": 3})"));
    config.Start(saved);
    Frame();
    Frame();
    ASSERT_TRUE(config.GetDownloader().IsDownloaded());
    EXPECT_EQ(saved.params,
              (ConfigData::Params{
                  {"GAME_TIME_BETWEEN_ADS_SECONDS", 45}, {"INTERSTITIAL_ADS_PER_DAY", 5}, {"_ID_ADS", 3}}));
    EXPECT_EQ(config.GetParam("LEVELS_PLAYED_BETWEEN_ADS"), 2) << "never received: the default";
    EXPECT_EQ(config.Time(), 0) << "no time in the answer";
}

// Two answers scripted for one address are given in turn. Fifteen seconds cover the ten-second
// wait after the 503, and the count of two shows that requests stop after the success.
TEST_F(ConfigFixture, ServerComesBackAfterFailures) {
    transport->script(FIRST_URL, ScriptedHttpTransport::text(503, "busy"));
    transport->script(FIRST_URL, PackedReply(R"({"LEVELS_PLAYED_BETWEEN_ADS": 4})"));
    config.Start(saved);
    Run(15);
    EXPECT_TRUE(config.GetDownloader().IsDownloaded());
    EXPECT_EQ(saved.params.at("LEVELS_PLAYED_BETWEEN_ADS"), 4);
    EXPECT_EQ(transport->requests().size(), 2u);
}

struct BadAnswer {
    const char* name;
    int code;
    Bytes body;
};

class ConfigBadAnswers : public ConfigFixture, public ::testing::WithParamInterface<BadAnswer> {};

// Hands the answer straight to the downloader, without the transport. A timer of 0 means the wait
// for the next try starts afresh.
TEST_P(ConfigBadAnswers, LeaveTheValuesAndRetry) {
    saved.params["INTERSTITIAL_ADS_PER_DAY"] = 7;
    config.Start(saved);
    config.GetDownloader().HandleResponse(GetParam().code, GetParam().body);
    EXPECT_FALSE(config.GetDownloader().IsDownloaded());
    EXPECT_EQ(config.GetDownloader().GetTimer(), 0);
    EXPECT_EQ(saved.params, (ConfigData::Params{{"INTERSTITIAL_ADS_PER_DAY", 7}}));
}

Bytes Oversized() {
    // Packs small but inflates beyond the cap.
    return Packed("{\"A\": 1, \"pad\": \"" + std::string(ConfigDownloader::MAX_INFLATED_SIZE, 'x') + "\"}");
}

Bytes TooLong() {
    Bytes body = Packed(R"({"INTERSTITIAL_ADS_PER_DAY": 1})");
    // The packed content is good; zeros bring the body to one byte over the limit.
    body.resize(ConfigDownloader::MAX_BODY_SIZE + 1, 0);
    return body;
}

Bytes PlainJson() {
    std::string text = R"({"INTERSTITIAL_ADS_PER_DAY": 1})";
    return Bytes(text.begin(), text.end());
}

Bytes NotJson() {
    // Unpacks well, but the text ends after a comma with the object still open.
    return Packed(R"({"INTERSTITIAL_ADS_PER_DAY": 1,)");
}

// A few dozen bytes once packed; the parser alone would recurse until it gave up by throwing.
Bytes DeeplyNested() {
    return Packed(std::string(5000, '['));
}

Bytes Truncated() {
    Bytes body = Packed(R"({"INTERSTITIAL_ADS_PER_DAY": 1})");
    body.pop_back();
    return body;
}

// Each row fails for one reason. "NotFound" carries a perfectly good body, so its status code
// alone must be enough to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Config, ConfigBadAnswers,
    ::testing::Values(BadAnswer{"NotFound", 404, Packed(R"({"INTERSTITIAL_ADS_PER_DAY": 1})")},
                      BadAnswer{"NoAnswer", -1, {}}, BadAnswer{"Empty", 200, {}},
                      BadAnswer{"NotPacked", 200, PlainJson()}, BadAnswer{"Truncated", 200, Truncated()},
                      BadAnswer{"InflatesTooFar", 200, Oversized()}, BadAnswer{"NotJson", 200, NotJson()},
                      BadAnswer{"DeeplyNested", 200, DeeplyNested()},
                      BadAnswer{"BodyTooLong", 200, TooLong()}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ConfigFixture, OnlyIntegerMembersOfAnObjectAreTaken) {
    struct Case {
        const char* json;
        ConfigData::Params expected;
        int64_t time;
    };
    // Fractions, strings and booleans are not taken as numbers. 4294967296 is 2^32 and does not
    // fit a 32-bit parameter, while 9000000000 is accepted as a time, which has 64 bits.
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit time.
    const Case cases[] = {
        {R"([1, 2])", {}, 0},
        {R"("text")", {}, 0},
        {R"({"INTERSTITIAL_ADS_PER_DAY": 2.5, "LEVELS_PLAYED_BETWEEN_ADS": "3", "_ID_ADS": true})", {}, 0},
        {R"({"INTERSTITIAL_ADS_PER_DAY": 4294967296, "GAME_TIME_BETWEEN_ADS_SECONDS": -5})",
         {{"GAME_TIME_BETWEEN_ADS_SECONDS", -5}},
         0},
        {R"({"time": 1.5e9})", {}, 0},
        {R"({"time": "1700000000"})", {}, 0},
        {R"({"time": 18446744073709551615})", {}, 0},
        {R"({"time": 9000000000})", {}, 9000000000},
    };
    for (const Case& c : cases) {
        ConfigData record;
        config.DEBUG_ForceDownload();
        config.Start(record);
        config.GetDownloader().HandleResponse(200, Packed(c.json));
        // Any JSON that can be read ends the download, even when nothing in it is usable; only
        // unreadable answers are asked for again.
        EXPECT_TRUE(config.GetDownloader().IsDownloaded()) << c.json;
        EXPECT_EQ(record.params, c.expected) << c.json;
        EXPECT_EQ(config.Time(), c.time) << c.json;
    }
}

TEST_F(ConfigFixture, AnswerToARequestFromBeforeAForcedDownloadIsDropped) {
    // The delay of 5 seconds keeps the first request open while the forced one goes out. Six
    // seconds are then enough for the late answer to arrive, and too few for a ten-second retry to
    // add a third request.
    transport->script(FIRST_URL, ScriptedHttpTransport::Reply{200, Packed(R"({"_ID_ADS": 1})"), 5, {}});
    config.Start(saved);
    Frame();
    config.DEBUG_ForceDownload();
    Run(6);
    // The first answer came after the reset and was dropped; the second request was answered.
    EXPECT_EQ(transport->requests().size(), 2u);
}

// The hook is static and would outlive this Config, so Uninstall() has to empty it. Comparing
// addresses shows that the record is passed on uncopied.
TEST_F(ConfigFixture, InstallConnectsTheStartUpHook) {
    config.Install();
    ASSERT_TRUE(SaveServices::StartConfig);
    SaveServices::StartConfig(saved);
    EXPECT_EQ(config.GetData(), &saved);
    config.Uninstall();
    EXPECT_FALSE(SaveServices::StartConfig);
}

// Uses no fixture, because the fixture would already hold a Config of its own. Locals are
// destroyed in reverse order, so the second instance goes first and the first one then finds the
// singleton gone.
TEST(ConfigSingletons, SecondInstancesAreReported) {
    engine::LogCapture log;
    {
        Config first;
        Config second;
    }
    EXPECT_TRUE(log.contains("already config"));
    EXPECT_TRUE(log.contains("already an instance?"));
    EXPECT_TRUE(log.contains("destroying inexisting singleton Config")) << "the second one went first";
    EXPECT_TRUE(log.contains("already released?"));
    EXPECT_EQ(Config::Get(), nullptr);
    EXPECT_EQ(ConfigDownloader::Get(), nullptr);
}

// An empty address holds requests back without ending the run: once an address is set, the next
// frame sends the request with no new Start().
TEST_F(ConfigFixture, WithoutAnAddressNothingIsEverRequested) {
    config.GetDownloader().SetBaseURL("");
    config.Start(saved);
    Run(60);
    EXPECT_TRUE(transport->requests().empty());
    EXPECT_FALSE(config.GetDownloader().IsDownloading());
    config.GetDownloader().SetBaseURL(BASE);
    Frame();
    EXPECT_EQ(Urls(), std::vector<std::string>{FIRST_URL});
}

TEST(ConfigBaseURL, ItsOwnAddressThenTheGameServerThenNone) {
    struct Case {
        const char* line;
        const char* configVariable;
        const char* onlineVariable;
        const char* expected;
    };
    const Case cases[] = {
        {"", nullptr, nullptr, ""},
        {"-r 640x960", nullptr, "http://server", "http://server"},
        {"--online-url http://line-server", nullptr, "http://server", "http://line-server"},
        {"--online-url=http://s2 -instant", nullptr, nullptr, "http://s2"},
        {"--online-url http://s", "http://config", nullptr, "http://config"},
        {"--online-url http://s --config-url http://c", nullptr, nullptr, "http://c"},
    };
    for (const Case& c : cases) {
        if (c.configVariable) setenv(ConfigDownloader::URL_VARIABLE, c.configVariable, 1);
        if (c.onlineVariable) setenv(ConfigDownloader::ONLINE_URL_VARIABLE, c.onlineVariable, 1);
        EXPECT_EQ(ConfigDownloader::ResolveBaseURL(c.line), c.expected) << c.line;
        // Cleared after each row, so that the next one sees only what it sets itself.
        unsetenv(ConfigDownloader::URL_VARIABLE);
        unsetenv(ConfigDownloader::ONLINE_URL_VARIABLE);
    }
    setenv(ConfigDownloader::ONLINE_URL_VARIABLE, "http://environment", 1);
    // The lookup of the game server ignores the configuration's own option and finds the variable,
    // or nothing.
    EXPECT_EQ(ConfigDownloader::ResolveOnlineURL("--config-url http://c"), "http://environment");
    unsetenv(ConfigDownloader::ONLINE_URL_VARIABLE);
    EXPECT_EQ(ConfigDownloader::ResolveOnlineURL("--config-url http://c"), "");
}

// The setting passed as second argument is the last resort, used when neither the command line nor
// the variable names an address.
TEST(ConfigBaseURL, CommandLineThenEnvironmentThenSetting) {
    unsetenv(ConfigDownloader::URL_VARIABLE);
    EXPECT_EQ(ConfigDownloader::ResolveBaseURL("", "http://setting"), "http://setting");
    setenv(ConfigDownloader::URL_VARIABLE, "http://environment", 1);
    EXPECT_EQ(ConfigDownloader::ResolveBaseURL("-r 640x960", "http://setting"), "http://environment");
    EXPECT_EQ(ConfigDownloader::ResolveBaseURL("--config-url http://line -instant", "http://setting"),
              "http://line");
    EXPECT_EQ(ConfigDownloader::ResolveBaseURL("x --config-url=http://line2", "http://setting"),
              "http://line2");
    unsetenv(ConfigDownloader::URL_VARIABLE);
}

} // namespace

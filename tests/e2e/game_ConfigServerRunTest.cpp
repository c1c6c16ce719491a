// The game against the configuration server program on a loopback port, run by run: the first
// run downloads the parameters, merges and saves them and reports the variant to analytics; the
// next one asks for its saved variant; without the server the game starts and plays on the saved
// values.
#include "game_OnlineSupport.h"

#include "tests/tools/config-server/ServerProcess.h"

#include <chrono>
#include <filesystem>
#include <map>

namespace e2e {
namespace {

using namespace online;

constexpr const char* PLAY = "80 125";
// A minute of game time: the run lasts far longer than a loopback answer takes to arrive.
constexpr const char* IDLE_RUN = "wait 60\n";

std::map<std::string, int> configOf(const Json::Value& record) {
    std::map<std::string, int> params;
    for (const Json::Value& entry : record["config"]["params"])
        params[entry["key"].asString()] = entry["value"].asInt();
    return params;
}

class GameConfigServerRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = dataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    ProcessResult run(const std::string& script, const std::string& url) {
        writeFile(dir.file("script.txt"), script);
        return runQuarn({"--data", _data, "--save-dir", saveDir(), "--script", dir.file("script.txt"),
                         "--config-url", url});
    }
    std::string saveDir() const { return dir.file("save"); }
    Json::Value record() { return saveRecord(dir.file("save/qrn.sav"), dir); }
    std::vector<Json::Value> firebase() {
        return jsonLines(dir.file("save/analytics_firebase.jsonl"), "create_app");
    }
    std::vector<Json::Value> gameAnalytics() {
        return jsonLines(dir.file("save/analytics_gameanalytics.jsonl"), "attach_platform");
    }

    TempDir dir;
    TempDirectory serverDir;
    std::string _data;
};

TEST_F(GameConfigServerRun, DownloadsMergesSavesAndAsksForTheSavedVariantThenPlaysOffline) {
    const std::string variants = serverDir.File("variants.json");
    writeFile(variants,
              R"({"variants": {"1": {"INTERSTITIAL_ADS_PER_DAY": 3, "GAME_TIME_BETWEEN_ADS_SECONDS": 30},
                                     "2": {"INTERSTITIAL_ADS_PER_DAY": 6, "GAME_TIME_BETWEEN_ADS_SECONDS": 45,
                                           "UNKNOWN_TO_THE_GAME": 1}},
                        "assign": [2]})");
    ServerProcess server(serverDir, variants);
    ASSERT_GT(server.Port(), 0) << server.Log();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port());

    // First run, a new player: the server assigns variant 2.
    ProcessResult r = run(IDLE_RUN, url);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(server.LogHas("/kelvaro/qrn/config?_ID_ADS=0 -> 200 variant 2 (assigned)")) << server.Log();
    Json::Value saved = record();
    EXPECT_EQ(configOf(saved),
              (std::map<std::string, int>{
                  {"_ID_ADS", 2}, {"INTERSTITIAL_ADS_PER_DAY", 6}, {"GAME_TIME_BETWEEN_ADS_SECONDS", 45}}))
        << "only the parameters the game knows are kept";
    Json::Value property;
    property["call"] = "set_user_property";
    property["name"] = "ads_config";
    property["value"] = "ads_config02";
    EXPECT_TRUE(hasLine(firebase(), property)) << readFile(dir.file("save/analytics_firebase.jsonl"));
    Json::Value dimension;
    dimension["call"] = "set_custom_dimension";
    dimension["dimension"] = 1;
    dimension["value"] = "ads_config02";
    EXPECT_TRUE(hasLine(gameAnalytics(), dimension))
        << readFile(dir.file("save/analytics_gameanalytics.jsonl"));

    // The operator changes the variant; the second run asks for its own saved one and merges the
    // answer over what it has.
    writeFile(variants, R"({"variants": {"2": {"INTERSTITIAL_ADS_PER_DAY": 8}}, "assign": [2]})");
    std::filesystem::last_write_time(variants,
                                     std::filesystem::last_write_time(variants) + std::chrono::seconds(2));
    r = run(IDLE_RUN, url);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(server.LogHas("/kelvaro/qrn/config?_ID_ADS=2 -> 200 variant 2\n")) << server.Log();
    saved = record();
    EXPECT_EQ(configOf(saved),
              (std::map<std::string, int>{
                  {"_ID_ADS", 2}, {"INTERSTITIAL_ADS_PER_DAY", 8}, {"GAME_TIME_BETWEEN_ADS_SECONDS", 45}}));
    EXPECT_EQ(saved["NbRuns"].asInt(), 2);

    // Without the server: the game starts, plays a level, and keeps reporting the saved variant.
    server.Stop();
    r = run(std::string("wait 3\ntap ") + PLAY + "\nwait 2\n", url);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("download failed"), std::string::npos) << r.err;
    saved = record();
    EXPECT_EQ(configOf(saved).at("INTERSTITIAL_ADS_PER_DAY"), 8);
    EXPECT_EQ(configOf(saved).at("GAME_TIME_BETWEEN_ADS_SECONDS"), 45);
    EXPECT_EQ(saved["NbRuns"].asInt(), 3);
    EXPECT_TRUE(hasLine(firebase(), property)) << "the saved variant is reported at start";
    Json::Value levelStart;
    levelStart["call"] = "add_progression_event";
    levelStart["status"] = "start";
    levelStart["custom01"] = "ads_config02";
    EXPECT_TRUE(hasLine(gameAnalytics(), levelStart))
        << readFile(dir.file("save/analytics_gameanalytics.jsonl"));
}

} // namespace
} // namespace e2e

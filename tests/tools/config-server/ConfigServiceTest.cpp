/*
 * Checks how a request path and query become a status and a packed JSON answer, without a network
 * or a real clock. The fixture wires a service to a store on a temporary variant file, and hands
 * each request a turn source that counts its calls. The tests can therefore check which variant
 * was answered and also whether a request used up a turn. Those that edit the file ask once before
 * the edit, so that the store has already loaded the earlier version.
 */
#include "tools/config-server/ConfigService.h"

#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Too large for 32 bits, so an answer that narrowed the time on its way would not compare equal.
constexpr int64_t NOW = 1'750'000'000'123;

// Members are initialised in the order they are declared: the path needs the directory, the store
// needs the path and the service needs the store. The constructor body runs after them all, so the
// variant file is written only once the store exists.
class ConfigServiceTest : public ::testing::Test {
  protected:
    ConfigServiceTest() { WriteText(_file, TWO_VARIANTS); }

    // EXPECT is used because ASSERT cannot return from a function with a value. After a wrong
    // status the body is still unpacked, and the caller then compares whatever came out.
    Json::Value Answer(const ConfigService::Query& query) {
        ConfigService::Response response = _service.Handle("/kelvaro/qrn/config", query, _turn);
        EXPECT_EQ(response.status, 200);
        return UnpackAnswer(response.body);
    }

    TempDirectory _dir;
    // The store's counter, as the server hands it over.
    uint64_t _turns = 0;
    // Hands out 0, 1, 2 and so on, so _turns is also the number of turns taken.
    VariantStore::TurnSource _turn = [this] { return _turns++; };
    std::string _file = _dir.File("variants.json");
    VariantStore _store{_file};
    ConfigService _service{_store, "qrn", [] { return NOW; }};
};

// The count of four covers the id, the two parameters and the time, so nothing else from the file
// may slip into an answer.
TEST_F(ConfigServiceTest, KnownVariantGetsItsParametersAndTheTime) {
    Json::Value answer = Answer({{"_ID_ADS", "2"}});
    ASSERT_TRUE(answer.isObject());
    EXPECT_EQ(answer["_ID_ADS"].asInt(), 2);
    EXPECT_EQ(answer["INTERSTITIAL_ADS_PER_DAY"].asInt(), 5);
    EXPECT_EQ(answer["GAME_TIME_BETWEEN_ADS_SECONDS"].asInt(), 200);
    ASSERT_TRUE(answer["time"].isInt64());
    EXPECT_EQ(answer["time"].asInt64(), NOW);
    EXPECT_EQ(answer.size(), 4u);
}

// The four queries take turns 0 to 3, which over [1, 2] give 1, 2, 1, 2.
TEST_F(ConfigServiceTest, NewPlayersAreAssignedTheVariantsInTurn) {
    // No id, id 0, an empty id and an id the file does not know all mean a new player.
    const ConfigService::Query newPlayers[] = {{}, {{"_ID_ADS", "0"}}, {{"_ID_ADS", ""}}, {{"_ID_ADS", "9"}}};
    std::vector<int> ids;
    for (const auto& query : newPlayers)
        ids.push_back(Answer(query)["_ID_ADS"].asInt());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 1, 2}));
    // A known player does not move the turn.
    EXPECT_EQ(Answer({{"_ID_ADS", "2"}})["_ID_ADS"].asInt(), 2);
    // This is turn 4, variant 1 again. Had the known player before it taken a turn, this would be
    // turn 5 and variant 2.
    EXPECT_EQ(Answer({})["_ID_ADS"].asInt(), 1);
}

TEST_F(ConfigServiceTest, UnrelatedQueryMembersAreIgnored) {
    EXPECT_EQ(Answer({{"_ID_ADS", "1"}, {"other", "x"}})["_ID_ADS"].asInt(), 1);
}

// The id must be plain digits within range and given once. 4294967296 is 2 to the power 32, which
// would wrap to 0 in 32 bits and pass for a new player. The last query repeats the member with two
// ids that are each valid alone.
TEST_F(ConfigServiceTest, MalformedQueriesAreRefused) {
    const ConfigService::Query cases[] = {
        {{"_ID_ADS", "abc"}},
        {{"_ID_ADS", "1x"}},
        {{"_ID_ADS", " 1"}},
        {{"_ID_ADS", "+1"}},
        {{"_ID_ADS", "4294967296"}},
        {{"_ID_ADS", "1.0"}},
        {{"_ID_ADS", "1"}, {"_ID_ADS", "2"}},
    };
    for (const auto& query : cases) {
        ConfigService::Response response = _service.Handle("/kelvaro/qrn/config", query, _turn);
        EXPECT_EQ(response.status, 400) << query.begin()->second;
    }
    EXPECT_EQ(_turns, 0u) << "a refused request takes no turn";
}

// The path must match as a whole: a shorter one, another name in the middle, a trailing slash and
// a longer last part are all refused, and none of them takes a turn.
TEST_F(ConfigServiceTest, OtherPathsAreNotFound) {
    for (const char* path :
         {"/", "/kelvaro/qrn", "/kelvaro/abc/config", "/kelvaro/qrn/config/", "/kelvaro/qrn/configx"}) {
        EXPECT_EQ(_service.Handle(path, {}, _turn).status, 404) << path;
    }
    EXPECT_EQ(_turns, 0u);
}

TEST_F(ConfigServiceTest, RereadsTheFileWhenItChanges) {
    // Makes the store load the first version, so that the 11 below can only come from a second
    // read.
    EXPECT_EQ(Answer({{"_ID_ADS", "1"}})["INTERSTITIAL_ADS_PER_DAY"].asInt(), 3);
    WriteText(_file, R"({"variants": {"1": {"INTERSTITIAL_ADS_PER_DAY": 11}}, "assign": [1]})");
    // Same second on coarse file systems: the size changed, and the time is moved on for certain.
    std::filesystem::last_write_time(_file,
                                     std::filesystem::last_write_time(_file) + std::chrono::seconds(2));
    Json::Value answer = Answer({{"_ID_ADS", "1"}});
    EXPECT_EQ(answer["INTERSTITIAL_ADS_PER_DAY"].asInt(), 11);
    // The new file replaces the old parameters as a whole: one it no longer names must not linger
    // from the earlier version.
    EXPECT_FALSE(answer.isMember("GAME_TIME_BETWEEN_ADS_SECONDS"));
}

TEST_F(ConfigServiceTest, KeepsTheLastGoodVersionWhileAnEditIsBroken) {
    // The good version has to be loaded before the edit, or there would be nothing to keep.
    EXPECT_EQ(Answer({{"_ID_ADS", "2"}})["INTERSTITIAL_ADS_PER_DAY"].asInt(), 5);
    engine::LogCapture log;
    // The text stops in the middle of an object, as a half-saved file would, and does not parse.
    WriteText(_file, R"({"variants": {"2": )");
    std::filesystem::last_write_time(_file,
                                     std::filesystem::last_write_time(_file) + std::chrono::seconds(2));
    EXPECT_EQ(Answer({{"_ID_ADS", "2"}})["INTERSTITIAL_ADS_PER_DAY"].asInt(), 5);
    EXPECT_TRUE(log.contains("keeping the last good version"));
    // A file that has vanished is treated like a broken one: the loaded variants go on being
    // served.
    std::filesystem::remove(_file);
    EXPECT_EQ(Answer({{"_ID_ADS", "2"}})["INTERSTITIAL_ADS_PER_DAY"].asInt(), 5);
}

// Even a query naming an id gets status 200 with the time alone, and the turn source fails the
// test if it is called.
TEST(ConfigServiceWithoutFile, AnswersTheTimeOnly) {
    TempDirectory dir;
    VariantStore store(dir.File("missing.json"));
    EXPECT_FALSE(store.Refresh());
    ConfigService service(store, "qrn", [] { return NOW; });
    ConfigService::Response response = service.Handle("/kelvaro/qrn/config", {{"_ID_ADS", "1"}}, [] {
        ADD_FAILURE() << "no variant to hand out, no turn to take";
        return uint64_t(0);
    });
    ASSERT_EQ(response.status, 200);
    Json::Value answer = UnpackAnswer(response.body);
    EXPECT_EQ(answer["time"].asInt64(), NOW);
    EXPECT_FALSE(answer.isMember("_ID_ADS"));
}

} // namespace

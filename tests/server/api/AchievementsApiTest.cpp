/*
 * Tests the achievements endpoint through the API harness: a signed-in player posts batches of
 * steps, and the replies and stored rows are checked. Progress may only grow, and a batch with one
 * bad entry must change nothing at all. Listed turns a reply into a map that can be compared
 * whole.
 */
#include "tests/server/api/ApiHarness.h"

#include <gtest/gtest.h>

namespace {

// Keyed by id, so the order of entries in the reply does not matter. Each pair holds the steps and
// whether the achievement is unlocked.
std::map<std::string, std::pair<int, bool>> Listed(const HttpResponse& response) {
    std::map<std::string, std::pair<int, bool>> listed;
    const Json::Value body = ApiHarness::Parse(response);
    for (const Json::Value& entry : body["achievements"])
        listed[entry["id"].asString()] = {entry["steps"].asInt(), entry["unlocked"].asBool()};
    return listed;
}

TEST(AchievementsApi, StepsAndUnlocksOnlyMoveForward) {
    ApiHarness api;
    auto player = api.Player();
    // "lessons" has 4 steps, "pack_1" 20 (the game's file).
    ASSERT_EQ(api.As(player.token, "POST", "/v1/me/achievements",
                     R"({"achievements": [{"id": "lessons", "steps": 2}, {"id": "pack_1", "steps": 25}]})")
                  .status,
              200);
    // The first batch left lessons at 2 of 4 and pack_1 at 20, since 25 is capped at its end. The
    // lower numbers here, 1 and 3, must not replace them, and pack_1 stays unlocked.
    HttpResponse late =
        api.As(player.token, "POST", "/v1/me/achievements",
               R"({"achievements": [{"id": "lessons", "steps": 1}, {"id": "pack_1", "steps": 3}]})");
    ASSERT_EQ(late.status, 200) << late.body;
    using Entry = std::pair<int, bool>;
    EXPECT_EQ(Listed(late), (std::map<std::string, Entry>{{"lessons", {2, false}}, {"pack_1", {20, true}}}))
        << "a late batch moves nothing back; steps past the end unlock";
    // Reading again shows that the reply matches what was stored.
    EXPECT_EQ(Listed(api.As(player.token, "GET", "/v1/me/achievements")), Listed(late));
}

TEST(AchievementsApi, UnknownIdsAndBadFieldsAreRefusedWhole) {
    ApiHarness api;
    auto player = api.Player();
    // Taken after the player is created, so any difference at the end comes from the requests
    // below.
    const auto before = api.Rows();
    // The first case puts a valid entry ahead of the unknown one: if entries were stored one by
    // one, "lessons" would already have changed the rows.
    struct Case {
        const char* body;
        int status;
        const char* error;
    } cases[] = {
        {R"({"achievements": [{"id": "lessons", "steps": 1}, {"id": "made_up", "steps": 1}]})", 400,
         "unknown_achievement"},
        {R"({"achievements": [{"id": "lessons", "steps": "2"}]})", 400, "bad_field"},
        {R"({"achievements": [{"id": "lessons", "steps": -1}]})", 400, "bad_field"},
        {R"({"achievements": [{"id": "lessons", "unlocked": 1}]})", 400, "bad_field"},
        {R"({"achievements": [{"steps": 1}]})", 400, "missing_field"},
        {R"({"achievements": ["lessons"]})", 400, "bad_field"},
        {R"({"achievements": {}})", 400, "missing_field"},
        {R"({})", 400, "missing_field"},
    };
    for (const Case& c : cases) {
        HttpResponse response = api.As(player.token, "POST", "/v1/me/achievements", c.body);
        EXPECT_EQ(response.status, c.status) << c.body;
        EXPECT_EQ(ApiHarness::Parse(response)["error"].asString(), c.error) << c.body;
    }
    // Sent without a token, so the answer is 401 even though the batch is empty.
    EXPECT_EQ(api.Call("POST", "/v1/me/achievements", R"({"achievements": []})").status, 401);
    EXPECT_EQ(api.Rows(), before);
}

} // namespace

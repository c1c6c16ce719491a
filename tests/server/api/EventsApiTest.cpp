/*
 * Checks the endpoint that takes batches of analytics events. One test stores batches with and
 * without a token and reads the rows back with SQL. The other sends batches that break a size or a
 * field rule and compares row counts before and after, since a refused batch must leave nothing
 * behind.
 */
#include "tests/server/api/ApiHarness.h"

#include <gtest/gtest.h>

namespace {

// Builds the body by joining text, so a caller can pass params that a JSON writer would not
// produce as wanted, such as an escaped NUL or an oversized pad.
std::string Batch(size_t count, const std::string& params = R"({"level_name": "pack1:3", "success": 0})") {
    std::string events;
    for (size_t i = 0; i < count; ++i)
        events +=
            std::string(i ? "," : "") + R"({"name": "level_end", "time_ms": 17, "params": )" + params + "}";
    return R"({"session": "s-1", "build": "0.1.0", "user_properties": {"ads_config": 2}, "events": [)" +
           events + "]}";
}

TEST(EventsApi, ABatchIsStoredWithItsPlayerSessionBuildAndProperties) {
    ApiHarness api;
    auto player = api.Player();
    HttpResponse stored = api.As(player.token, "POST", "/v1/events", Batch(3));
    ASSERT_EQ(stored.status, 202) << stored.body;
    EXPECT_EQ(ApiHarness::Parse(stored)["stored"].asInt(), 3);
    ASSERT_EQ(api.Call("POST", "/v1/events", Batch(1)).status, 202) << "a token is optional";
    // The ->> operator gives JSON values as text, so the number 2 in user_properties comes back as
    // "2". Ordering by id puts the three events of the first batch ahead of the one sent without a
    // token.
    SqlRows rows = api.Sql().Exec(
        "SELECT player, session, build, client_ms, params->>'level_name', user_properties->>'ads_config' "
        "FROM events ORDER BY id",
        {});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{player.id, "s-1", "0.1.0", "17", "pack1:3", "2"}));
    // An event sent without a token has no player, which reads as empty text.
    EXPECT_EQ(rows[3].Text(0), "");
}

TEST(EventsApi, OversizedOrMalformedBatchesAreRefusedWhole) {
    ApiHarness api;
    auto player = api.Player();
    const auto before = api.Rows();
    struct Case {
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {Batch(101), 413, "too_many_events"},
        {Batch(1, "{\"pad\": \"" + std::string(64 * 1024, 'x') + "\"}"), 413, "too_large"},
        {Batch(2, R"({"nested": {"deep": 1}})"), 400, "bad_field"},
        {Batch(2, R"({"nul": "a\u0000b"})"), 400, "bad_field"},
        {R"({"events": [{"name": "Level End"}]})", 400, "bad_field"},
        {R"({"events": [{"name": "ok", "time_ms": "soon"}]})", 400, "bad_field"},
        {R"({"events": [{}]})", 400, "bad_field"},
        {R"({"events": [{"name": "ok"}], "session": 4})", 400, "bad_field"},
        {R"({"events": [{"name": "ok"}], "user_properties": [1]})", 400, "bad_field"},
        {R"({"events": "x"})", 400, "missing_field"},
        {R"({"events": [)", 400, "bad_json"},
    };
    // The messages show 60 characters, enough to tell the cases apart without printing the 64 KiB
    // body.
    for (const Case& c : cases) {
        HttpResponse response = api.As(player.token, "POST", "/v1/events", c.body);
        EXPECT_EQ(response.status, c.status) << c.body.substr(0, 60);
        EXPECT_EQ(ApiHarness::Parse(response)["error"].asString(), c.error) << c.body.substr(0, 60);
    }
    // The token is optional, but one that belongs to nobody is refused and not treated as absent.
    EXPECT_EQ(api.Call("POST", "/v1/events", Batch(1), {{"authorization", "Bearer " + std::string(43, 'x')}})
                  .status,
              401);
    EXPECT_EQ(api.Rows(), before);
    EXPECT_EQ(api.As(player.token, "POST", "/v1/events", Batch(100)).status, 202)
        << "exactly the bound is taken";
}

} // namespace

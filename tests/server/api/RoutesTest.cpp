/*
 * Checks what the routes answer around their real work: health, the methods of a path,
 * cross-origin headers, and refusals with 429 and 503. A test builds its own ApiHarness and sends
 * requests through Call, or through As with a player's token. Rate limiting runs on the harness's
 * now field, which the test moves by hand, so the order and number of calls decide what each one
 * gets.
 */
#include "tests/server/api/ApiHarness.h"

#include "server/store/SchemaText.h"

#include <gtest/gtest.h>

namespace {

TEST(Routes, HealthSaysTheStoreAndItsSchema) {
    ApiHarness api;
    HttpResponse health = api.Call("GET", "/v1/health");
    ASSERT_EQ(health.status, 200);
    Json::Value body = ApiHarness::Parse(health);
    EXPECT_EQ(body["store"].asString(), "sqlite");
    // The expected number is counted from the schema text itself, so a version added there needs
    // no edit here.
    EXPECT_EQ(body["schema"].asInt(), static_cast<int>(SqlStore::Versions(SQLITE_SCHEMA).size()));
    EXPECT_EQ(ApiHarness::Header(health, "Access-Control-Allow-Origin"), "*");
}

TEST(Routes, PreflightsAndWrongMethodsAreAnsweredWithTheMethodsThereAre) {
    ApiHarness api;
    HttpResponse preflight = api.Call("OPTIONS", "/v1/me/saves/main");
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(ApiHarness::Header(preflight, "Access-Control-Allow-Methods"), "GET, PUT");
    HttpResponse wrong = api.Call("POST", "/v1/me/saves/main");
    EXPECT_EQ(wrong.status, 405);
    EXPECT_EQ(ApiHarness::Header(wrong, "Allow"), "GET, PUT");
    EXPECT_EQ(api.Call("OPTIONS", "/v1/unknown").status, 404);
}

// A page on another origin (online-url= naming this server) may send what the game's cloud write
// sends, and read back the version and the play time of a slot: browsers hide any other header.
TEST(Routes, APageOnAnotherOriginMaySendAndReadTheHeadersOfACloudSlot) {
    ApiHarness api;
    auto player = api.Player();
    const std::string allowed =
        ApiHarness::Header(api.Call("OPTIONS", "/v1/me/saves/main"), "Access-Control-Allow-Headers");
    for (const char* header : {"Authorization", "Content-Type", "If-Match", "If-None-Match", "X-Play-Time",
                               "X-Progress", "X-Description"})
        EXPECT_NE(allowed.find(header), std::string::npos) << header << " not in " << allowed;

    // This creates version 1. The GET below then has a slot to answer with, and the PUT naming
    // version 7 is refused, so the exposed headers are checked on a refusal too.
    ASSERT_EQ(api.As(player.token, "PUT", "/v1/me/saves/main", "bytes",
                     {{"if-none-match", "*"}, {"x-play-time", "60"}})
                  .status,
              201);
    for (const HttpResponse& answer :
         {api.As(player.token, "GET", "/v1/me/saves/main"),
          api.As(player.token, "PUT", "/v1/me/saves/main", "more", {{"if-match", "\"7\""}})}) {
        const std::string exposed = ApiHarness::Header(answer, "Access-Control-Expose-Headers");
        for (const char* header : {"ETag", "Retry-After", "X-Play-Time", "X-Progress", "X-Description"})
            EXPECT_NE(exposed.find(header), std::string::npos) << header << " not in " << exposed;
        EXPECT_EQ(ApiHarness::Header(answer, "Access-Control-Allow-Origin"), "*");
    }
}

TEST(Routes, RateLimitsPerAddressAndPerTokenSayWhenToComeBack) {
    ApiLimits limits;
    limits.addressBurst = 4;
    limits.addressPerSecond = 0.5;
    limits.tokenBurst = 2;
    limits.tokenPerSecond = 0.25;
    ApiHarness api(limits);
    auto player = api.Player(); // 1 from this address
    EXPECT_EQ(api.As(player.token, "GET", "/v1/me").status, 200);
    EXPECT_EQ(api.As(player.token, "GET", "/v1/me").status, 200);
    // The token's burst of 2 went to the two reads before. One more call at 0.25 per second takes
    // 4 seconds, hence the Retry-After.
    HttpResponse token = api.As(player.token, "GET", "/v1/me");
    EXPECT_EQ(token.status, 429);
    EXPECT_EQ(ApiHarness::Parse(token)["error"].asString(), "rate_limited");
    EXPECT_EQ(ApiHarness::Header(token, "Retry-After"), "4");
    // The refused read was charged to the address as well: a creation and three reads make its 4.
    // At 0.5 per second the next call is 2 seconds away.
    HttpResponse address = api.Call("GET", "/v1/health");
    EXPECT_EQ(address.status, 429);
    EXPECT_EQ(ApiHarness::Header(address, "Retry-After"), "2");
    EXPECT_EQ(api.Call("GET", "/v1/health", "", {}, "192.0.2.1").status, 200)
        << "another address is not held back";
    // 2000 ms give the address one call, which the health request takes, but the token only half
    // of one. The next 2000 ms bring both to one, just enough for the last read.
    api.now += 2000;
    EXPECT_EQ(api.Call("GET", "/v1/health").status, 200) << "the bucket refills";
    api.now += 2000;
    EXPECT_EQ(api.As(player.token, "GET", "/v1/me").status, 200);
}

TEST(Routes, AFullStoreQueueAnswers503WithRetryAfter) {
    ApiHarness api({}, 0); // no room at all: every store call is turned away
    HttpResponse busy = api.Call("POST", "/v1/players");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(ApiHarness::Parse(busy)["error"].asString(), "busy");
    EXPECT_EQ(ApiHarness::Header(busy, "Retry-After"), "1");
    EXPECT_EQ(api.Rows()["players"], 0);
}

} // namespace

/*
 * Checks the configuration endpoint, whose answer is a packed JSON object chosen by the _ID_ADS
 * query field. One test holds it byte for byte against ConfigService, reading the same variants
 * file. The others follow how a variant is given out: by a turn counted in the store, by the
 * device's own word, or from what the player already has.
 */
#include "tests/server/api/ApiHarness.h"

#include "server/http/HttpQuery.h"

#include "kvlib/data/kvGenerics.h"
#include "tools/config-server/ConfigService.h"

#include <gtest/gtest.h>

namespace {

// Decoding rewrites the bytes in place, hence the copy of the body. When it fails the root stays
// null, whose fields read as 0, so the comparisons with 1 or 2 fail.
Json::Value Unpacked(const HttpResponse& response) {
    std::vector<uint8_t> bytes(response.body.begin(), response.body.end());
    Json::Value root;
    if (kvGenerics::DecodeKV(bytes, KVFILE_PACKED))
        Json::Reader().parse(std::string(bytes.begin(), bytes.end()), root);
    return root;
}

TEST(ConfigApi, TheGamesPathAnswersAsTheConfigurationServerDoes) {
    ApiHarness api;
    VariantStore variants(api.VariantsPath());
    // The answer carries the time in seconds, so both sides need the same fixed clock for their
    // bodies to be equal.
    ConfigService service(variants, "qrn", [] { return ApiHarness::NOON_MS / 1000; });
    for (const char* query :
         {"_ID_ADS=1", "_ID_ADS=2", "_ID_ADS=abc", "_ID_ADS=1&_ID_ADS=2", "_ID_ADS=%31", "x=1&_ID_ADS=2"}) {
        HttpResponse ours = api.Call("GET", std::string("/kelvaro/qrn/config?") + query);
        // The API gets the raw query and the service the parsed one, so "%31" has to come out as
        // "1" on both sides. The callback would supply a turn; none of these queries may ask for
        // one.
        ConfigService::Response theirs = service.Handle("/kelvaro/qrn/config", http::ParseQuery(query), [] {
            ADD_FAILURE() << "every query names a known variant";
            return uint64_t(0);
        });
        EXPECT_EQ(ours.status, theirs.status) << query;
        EXPECT_EQ(ours.body, std::string(theirs.body.begin(), theirs.body.end())) << query;
        EXPECT_EQ(ours.contentType, theirs.status == 200 ? "application/octet-stream" : "text/plain");
    }
    EXPECT_EQ(api.Call("POST", "/kelvaro/qrn/config?_ID_ADS=1").status, 405);
    EXPECT_EQ(api.Call("GET", "/kelvaro/other/config").status, 404);
}

// With the list [1, 2] the turns give 1 to the first player, 2 to the bare request and 1 to the
// next player. The request with a token takes none, so the counter ends at 3.
TEST(ConfigApi, VariantsComeFromTheStoresTurnAndStayWithThePlayer) {
    ApiHarness api;
    auto first = api.Player();
    EXPECT_EQ(first.variant, 1);
    EXPECT_EQ(Unpacked(api.Call("GET", "/kelvaro/qrn/config?_ID_ADS=0"))["_ID_ADS"].asInt(), 2)
        << "one turn for all";
    EXPECT_EQ(api.Player().variant, 1);
    // The player's own variant wins over what a device remembers.
    Json::Value mine = Unpacked(api.As(first.token, "GET", "/kelvaro/qrn/config?_ID_ADS=2"));
    EXPECT_EQ(mine["_ID_ADS"].asInt(), 1);
    EXPECT_EQ(mine["A"].asInt(), 1);
    EXPECT_EQ(mine["time"].asInt64(), ApiHarness::NOON_MS / 1000);
    EXPECT_EQ(api.Sql().Exec("SELECT value FROM counters WHERE name = 'variant_turn'", {}).at(0).Integer(0),
              3);
}

TEST(ConfigApi, ADeviceThatNamesItsVariantIsAnsweredWithoutTheStore) {
    ApiHarness api({}, 0); // no room in the store's queue: every store call is turned away
    HttpResponse known = api.Call("GET", "/kelvaro/qrn/config?_ID_ADS=2");
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(Unpacked(known)["A"].asInt(), 2);
    EXPECT_EQ(api.Call("GET", "/kelvaro/qrn/config?_ID_ADS=x").status, 400);
    // A new player's turn, and a token, need the store.
    EXPECT_EQ(api.Call("GET", "/kelvaro/qrn/config?_ID_ADS=0").status, 503);
    // The query names a variant, but a token has to be looked up first, so this too is turned
    // away.
    EXPECT_EQ(api.Call("GET", "/kelvaro/qrn/config?_ID_ADS=2", "",
                       {{"authorization", "Bearer " + std::string(43, 'A')}})
                  .status,
              503);
    // The refused requests left no turn behind. The count itself does not pass through the full
    // queue.
    EXPECT_EQ(api.Rows()["counters"], 0);
}

TEST(ConfigApi, APlayerFromBeforeTheVariantsFileGetsOneOnce) {
    ApiHarness api({}, 64, R"({"variants": {}, "assign": []})");
    auto player = api.Player();
    EXPECT_EQ(player.variant, 0);
    std::ofstream(api.VariantsPath()) << ApiHarness::VARIANTS << "\n"; // a new file (its size differs)
    EXPECT_EQ(Unpacked(api.As(player.token, "GET", "/kelvaro/qrn/config?_ID_ADS=0"))["_ID_ADS"].asInt(), 1);
    // A second turn would have given 2, so the repeated 1 shows that the first answer was kept
    // with the player.
    EXPECT_EQ(Unpacked(api.As(player.token, "GET", "/kelvaro/qrn/config?_ID_ADS=0"))["_ID_ADS"].asInt(), 1);
    EXPECT_EQ(ApiHarness::Parse(api.As(player.token, "GET", "/v1/me"))["variant"].asInt(), 1);
}

} // namespace

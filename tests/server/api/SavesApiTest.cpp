/*
 * Checks the versioned writes of a player's save slots through the HTTP API. A PUT names what it
 * expects to replace, with If-None-Match for a new slot or If-Match for a stored version, and the
 * ETag of the answer is what the next write must name. The first test follows one slot through its
 * versions, so its steps depend on their order. The second sends refused writes at a slot that
 * must stay as it was.
 */
#include "tests/server/api/ApiHarness.h"

#include <gtest/gtest.h>

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

TEST(SavesApi, WritesNameTheVersionTheyReplaceAndAStaleOneGetsTheStoredCopy) {
    ApiHarness api;
    auto player = api.Player();
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end: 4 raw bytes and the 5 of " save" make 9.
    const std::string binary("\x00\x01\xfe\xff save", 9);
    HttpResponse created =
        api.As(player.token, "PUT", "/v1/me/saves/main", binary,
               {{"if-none-match", "*"}, {"x-play-time", "3600"}, {"x-description", "Pack 2"}});
    ASSERT_EQ(created.status, 201) << created.body;
    EXPECT_EQ(ApiHarness::Header(created, "ETag"), "\"1\"");

    HttpResponse read = api.As(player.token, "GET", "/v1/me/saves/main");
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.body, binary);
    EXPECT_EQ(read.contentType, "application/octet-stream");
    EXPECT_EQ(ApiHarness::Header(read, "ETag"), "\"1\"");
    EXPECT_EQ(ApiHarness::Header(read, "X-Play-Time"), "3600");
    EXPECT_EQ(ApiHarness::Header(read, "X-Description"), "Pack 2");

    HttpResponse replaced =
        api.As(player.token, "PUT", "/v1/me/saves/main", "second", {{"if-match", "\"1\""}});
    ASSERT_EQ(replaced.status, 200);
    EXPECT_EQ(ApiHarness::Header(replaced, "ETag"), "\"2\"");

    // Another device still holding version 1 is told so, with what is stored.
    HttpResponse stale = api.As(player.token, "PUT", "/v1/me/saves/main", "third", {{"if-match", "\"1\""}});
    EXPECT_EQ(stale.status, 412);
    EXPECT_EQ(stale.body, "second");
    EXPECT_EQ(ApiHarness::Header(stale, "ETag"), "\"2\"");
    EXPECT_EQ(api.As(player.token, "PUT", "/v1/me/saves/main", "third", {{"if-none-match", "*"}}).status,
              412);

    // The same write again (its answer was lost) is a success.
    HttpResponse retried =
        api.As(player.token, "PUT", "/v1/me/saves/main", "second", {{"if-match", "\"1\""}});
    // Only the body sets this apart from the stale write of "third", which also named version 1.
    // The bytes equal the stored ones, so the answer is version 2 again and no new version is
    // made; the loop below relies on that when it starts by naming 2.
    EXPECT_EQ(retried.status, 200);
    EXPECT_EQ(ApiHarness::Header(retried, "ETag"), "\"2\"");

    // Each write names the current version and makes the next, so naming 2 to 8 stores 3 to 9. The
    // history then holds the five versions 5 to 9, and 1 to 4 are gone.
    for (int version = 2; version <= 8; ++version)
        ASSERT_EQ(api.As(player.token, "PUT", "/v1/me/saves/main", "v" + std::to_string(version),
                         {{"if-match", "\"" + std::to_string(version) + "\""}})
                      .status,
                  200);
    EXPECT_EQ(api.Sql().Exec("SELECT min(version), max(version), count(*) FROM save_history", {}).at(0).cells,
              (std::vector<std::string>{"5", "9", "5"}));

    // Slots are the player's own.
    auto other = api.Player();
    EXPECT_EQ(api.As(other.token, "GET", "/v1/me/saves/main").status, 404);
}

TEST(SavesApi, BadWritesAreRefusedAndChangeNothing) {
    ApiHarness api;
    auto player = api.Player();
    ASSERT_EQ(api.As(player.token, "PUT", "/v1/me/saves/main", "kept", {{"if-none-match", "*"}}).status, 201);
    const auto before = api.Rows();
    // One refused write and its expected answer. The slot main is at version 1 throughout, so a
    // case that names "1" there would succeed but for its one bad part. An empty error means that
    // the body is not checked as JSON.
    struct Case {
        std::string slot, body;
        Headers headers;
        int status;
        const char* error;
    } cases[] = {
        {"main", "new", {}, 428, "precondition_required"},
        {"main", "new", {{"if-match", "\"1\""}, {"if-none-match", "*"}}, 400, "bad_precondition"},
        {"main", "new", {{"if-match", "W/\"1\""}}, 400, "bad_precondition"},
        {"main", "new", {{"if-match", "\"0\""}}, 400, "bad_precondition"},
        {"main", "new", {{"if-none-match", "\"1\""}}, 400, "bad_precondition"},
        {"main", "new", {{"if-match", "\"7\""}}, 412, ""},
        {"other", "new", {{"if-match", "\"1\""}}, 412, "stale"},
        {"main", std::string(256 * 1024 + 1, 'x'), {{"if-match", "\"1\""}}, 413, "too_large"},
        {"main", "new", {{"if-match", "\"1\""}, {"x-play-time", "-4"}}, 400, "bad_field"},
        {"main", "new", {{"if-match", "\"1\""}, {"x-play-time", "12s"}}, 400, "bad_field"},
        {"main", "new", {{"if-match", "\"1\""}, {"x-description", "two\nlines"}}, 400, "bad_field"},
        {"..", "new", {{"if-none-match", "*"}}, 400, "bad_slot"},
        {"a.b", "new", {{"if-none-match", "*"}}, 400, "bad_slot"},
        {"sl%20ot", "new", {{"if-none-match", "*"}}, 400, "bad_slot"},
        {std::string(65, 's'), "new", {{"if-none-match", "*"}}, 400, "bad_slot"},
    };
    for (const Case& c : cases) {
        HttpResponse response = api.As(player.token, "PUT", "/v1/me/saves/" + c.slot, c.body, c.headers);
        EXPECT_EQ(response.status, c.status) << c.slot << " " << c.body.substr(0, 20);
        // The 412 on main carries the stored save as its body instead of a JSON error. The slot
        // other holds nothing to send back, so its 412 does name an error, stale.
        if (*c.error) {
            EXPECT_EQ(ApiHarness::Parse(response)["error"].asString(), c.error) << c.slot;
        }
    }
    EXPECT_EQ(api.As(player.token, "GET", "/v1/me/saves/a%2Fb").status, 400);
    EXPECT_EQ(api.Rows(), before);
    // The bytes are read back as well, to show that the slot still holds its first content.
    EXPECT_EQ(api.As(player.token, "GET", "/v1/me/saves/main").body, "kept");
    // A slot of exactly the bound is taken.
    EXPECT_EQ(api.As(player.token, "PUT", "/v1/me/saves/full_size-1", std::string(256 * 1024, 'x'),
                     {{"if-none-match", "*"}})
                  .status,
              201);
}

} // namespace

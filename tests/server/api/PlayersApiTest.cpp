/*
 * Checks the life of a player account: creation, renaming, linking a second device, deletion and
 * the refusal of bad input. A player is known by a bearer token, of which the store keeps only a
 * digest, and one player may hold several tokens. The tests work through HTTP calls, and look into
 * the tables where an answer alone cannot prove what was stored or removed. Link codes and the
 * limit on tries depend on the harness clock and the client address, so those tests set one or the
 * other.
 */
#include "tests/server/api/ApiHarness.h"

#include "server/api/NameGenerator.h"
#include "server/api/Tokens.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// The harness assigns the variants 1 and 2 in turn, so three creations get 1, 2 and 1.
TEST(PlayersApi, ANewPlayerGetsAnIdATokenAGeneratedNameAndTheNextVariant) {
    ApiHarness api;
    HttpResponse created = api.Call("POST", "/v1/players");
    ASSERT_EQ(created.status, 201) << created.body;
    Json::Value body = ApiHarness::Parse(created);
    EXPECT_TRUE(tokens::TokenShaped(body["token"].asString()));
    EXPECT_TRUE(std::regex_match(body["name"].asString(), std::regex("[A-Z][a-z]+ [A-Z][a-z]+ [1-9][0-9]?")))
        << body["name"];
    EXPECT_EQ(body["variant"].asInt(), 1);
    EXPECT_EQ(api.Player().variant, 2) << "the turn goes on";
    EXPECT_EQ(api.Player().variant, 1);
    // The token is never stored, only its digest.
    SqlRows devices =
        api.Sql().Exec("SELECT token_hash FROM devices WHERE player = $1", {body["player"].asString()});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].Text(0), tokens::Sha256Hex(body["token"].asString()));

    // The looser pattern lets through letters outside a to z, which std::regex sees here as
    // separate bytes. The number may have three digits, against two in English.
    HttpResponse french = api.Call("POST", "/v1/players", R"({"lang": "fr"})");
    ASSERT_EQ(french.status, 201);
    EXPECT_TRUE(
        std::regex_match(ApiHarness::Parse(french)["name"].asString(), std::regex(".+ .+ [1-9][0-9]{0,2}")));
}

// The key marks both calls as one creation. The store has only the digest of the first token and
// cannot send that token again, so the retry gets a new one, and both must work.
TEST(PlayersApi, ARetriedCreationWithItsKeyGetsTheSamePlayer) {
    ApiHarness api;
    const std::vector<std::pair<std::string, std::string>> key = {{"idempotency-key", "install-7f3a"}};
    Json::Value first = ApiHarness::Parse(api.Call("POST", "/v1/players", "", key));
    HttpResponse again = api.Call("POST", "/v1/players", "", key);
    ASSERT_EQ(again.status, 201);
    Json::Value second = ApiHarness::Parse(again);
    EXPECT_EQ(second["player"].asString(), first["player"].asString());
    EXPECT_EQ(second["variant"].asInt(), first["variant"].asInt());
    EXPECT_NE(second["token"].asString(), first["token"].asString());
    for (const Json::Value* token : {&first["token"], &second["token"]})
        EXPECT_EQ(api.As(token->asString(), "GET", "/v1/me").status, 200);
    EXPECT_EQ(api.Rows()["players"], 1);
    // The first creation took variant 1. Had the retry taken a turn as well, this player would get
    // 1 and not 2.
    EXPECT_EQ(api.Player().variant, 2) << "the retry took no turn of the variants";
    // A key with a space in it is refused, not trimmed or ignored.
    EXPECT_EQ(api.Call("POST", "/v1/players", "", {{"idempotency-key", "two words"}}).status, 400);
}

TEST(PlayersApi, NamesAreVariedAndRedrawnOnAsk) {
    // A hundred draws in each language. With over 100,000 names to draw from evenly, the 4,950
    // pairs among 100 draws give about 0.05 expected repeats, so the bound of 190 leaves ample
    // room for chance.
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(names::Draw(i % 2 ? "fr" : "en"));
    EXPECT_GT(drawn.size(), 190u);
    EXPECT_GT(names::Variety("en"), 100'000u);
    EXPECT_GT(names::Variety("fr"), 100'000u);

    ApiHarness api;
    auto player = api.Player();
    std::string name = player.name;
    // A redraw may by chance give the old name again, so up to five are made, stopping at the
    // first that differs.
    for (int i = 0; i < 5 && name == player.name; ++i) {
        HttpResponse renamed = api.As(player.token, "POST", "/v1/me/name");
        ASSERT_EQ(renamed.status, 200);
        name = ApiHarness::Parse(renamed)["name"].asString();
    }
    EXPECT_NE(name, player.name);
    // Read back with a separate call, to show that the new name was stored and not only returned.
    EXPECT_EQ(ApiHarness::Parse(api.As(player.token, "GET", "/v1/me"))["name"].asString(), name);
}

TEST(PlayersApi, ASecondDeviceJoinsWithASingleUseCode) {
    ApiHarness api;
    auto player = api.Player();
    HttpResponse linked = api.As(player.token, "POST", "/v1/me/link");
    ASSERT_EQ(linked.status, 201);
    const std::string code = ApiHarness::Parse(linked)["code"].asString();
    // Eight characters from an alphabet without I, L, O, 0 and 1, which are easily mistaken for
    // one another.
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-HJKMNP-Z2-9]{8}"))) << code;

    // Typed in lower case with a space, as people do.
    std::string typed = code.substr(0, 4) + " " + code.substr(4);
    // The cast is needed because tolower() is undefined for negative values, which a plain char
    // may hold.
    for (char& c : typed)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    HttpResponse claimed = api.Call("POST", "/v1/players/claim", R"({"code": ")" + typed + R"("})");
    // Status 200 and not 201: the claim adds a token to an existing player and creates no new one.
    ASSERT_EQ(claimed.status, 200) << claimed.body;
    Json::Value second = ApiHarness::Parse(claimed);
    EXPECT_EQ(second["player"].asString(), player.id);
    EXPECT_NE(second["token"].asString(), player.token);
    EXPECT_EQ(ApiHarness::Parse(api.As(second["token"].asString(), "GET", "/v1/me"))["player"].asString(),
              player.id);
    // Sent as it was issued this time, so the spelling cannot be what refuses it.
    EXPECT_EQ(api.Call("POST", "/v1/players/claim", R"({"code": ")" + code + R"("})").status, 404)
        << "single use";

    // The code is issued before the clock moves by 600,000 ms. At exactly ten minutes it already
    // counts as expired.
    HttpResponse late = api.As(player.token, "POST", "/v1/me/link");
    api.now += 10 * 60 * 1000;
    EXPECT_EQ(api.Call("POST", "/v1/players/claim",
                       R"({"code": ")" + ApiHarness::Parse(late)["code"].asString() + R"("})")
                  .status,
              404)
        << "ten minutes and it is gone";
}

// The clock stands still throughout, so no tries come back with time.
TEST(PlayersApi, GuessingLinkCodesRunsIntoTheLimit) {
    ApiHarness api;
    auto player = api.Player();
    const std::string code =
        ApiHarness::Parse(api.As(player.token, "POST", "/v1/me/link"))["code"].asString();
    int refused = 0;
    // The guess has the length and letters of a real code, so it is looked up and gives 404. A
    // misshapen one would give 400, as the bad input test below shows.
    for (int i = 0; i < 10; ++i)
        refused += api.Call("POST", "/v1/players/claim", R"({"code": "AAAAAAAA"})").status == 404;
    EXPECT_EQ(refused, 10);
    HttpResponse limited = api.Call("POST", "/v1/players/claim", R"({"code": ")" + code + R"("})");
    EXPECT_EQ(limited.status, 429) << "even the right code waits once the address is out of tries";
    EXPECT_FALSE(ApiHarness::Header(limited, "Retry-After").empty());
    // The limited call did not use up the code, or this claim would get 404.
    HttpResponse elsewhere =
        api.Call("POST", "/v1/players/claim", R"({"code": ")" + code + R"("})", {}, "203.0.113.9");
    EXPECT_EQ(elsewhere.status, 200) << "another address has its own tries";
}

// Two players with the same kinds of data, so the counts show both that one player's rows are gone
// and that the other's are still there.
TEST(PlayersApi, DeletingMeRemovesEverythingAndTheTokensStopWorking) {
    ApiHarness api;
    auto player = api.Player();
    auto other = api.Player();
    const std::string day = "2026-12-26";
    for (const auto& who : {player, other}) {
        // With if-none-match "*" the save is written only if there is none yet, hence 201 for a
        // first save.
        ASSERT_EQ(api.As(who.token, "PUT", "/v1/me/saves/main", "bytes", {{"if-none-match", "*"}}).status,
                  201);
        ASSERT_EQ(api.As(who.token, "POST", "/v1/daily/" + day + "/result",
                         ApiHarness::ResultBody(ApiHarness::Solution(*CalendarDate::Parse(day)), 60'000))
                      .status,
                  200);
        ASSERT_EQ(api.As(who.token, "POST", "/v1/events", R"({"events": [{"name": "level_start"}]})").status,
                  202);
    }
    HttpResponse deleted = api.As(player.token, "DELETE", "/v1/me");
    ASSERT_EQ(deleted.status, 200);
    // The token is refused on each path with 401, not answered with a 404 for the missing data.
    for (const char* call : {"/v1/me", "/v1/me/saves/main", "/v1/me/achievements"})
        EXPECT_EQ(api.As(player.token, "GET", call).status, 401) << call;
    std::map<std::string, int64_t> rows = api.Rows();
    // One row left in each table is the other player's. Two would mean that the deletion missed a
    // table, none that it reached too far.
    EXPECT_EQ(rows["players"], 1);
    EXPECT_EQ(rows["saves"], 1);
    EXPECT_EQ(rows["daily_results"], 1);
    EXPECT_EQ(rows["events"], 1);
    // The board drops the deleted player's result as well.
    EXPECT_EQ(ApiHarness::Parse(api.Call("GET", "/v1/boards/daily-" + day))["total"].asInt(), 1);
}

TEST(PlayersApi, BadInputIsRefusedAndChangesNothing) {
    ApiHarness api;
    auto player = api.Player();
    const auto before = api.Rows();
    // Balanced and therefore valid JSON, so only the depth of 40 can be what refuses it.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    // The headers are part of the case because some send no token, a malformed one, or the real
    // one under the wrong scheme. tokens::NewToken() gives a well-formed token that belongs to
    // nobody. Trailing data, a top-level array and a byte that is not UTF-8 all count as bad JSON.
    // The 17 KiB of spaces are refused for size before they are judged as JSON. A known path with
    // a wrong method gives 405, an unknown path 404.
    struct Case {
        const char* method;
        std::string target, body;
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
        const char* error;
    } cases[] = {
        {"POST", "/v1/players", "{\"lang\": 3}", {}, 400, "bad_field"},
        {"POST", "/v1/players", "{\"lang\": ", {}, 400, "bad_json"},
        {"POST", "/v1/players", "{\"lang\": \"fr\"} {}", {}, 400, "bad_json"},
        {"POST", "/v1/players", "{\"a\": " + deep + "}", {}, 400, "bad_json"},
        {"POST", "/v1/players", "[]", {}, 400, "bad_json"},
        {"POST", "/v1/players", "{\"lang\": \"\xff\"}", {}, 400, "bad_json"},
        {"POST", "/v1/players", std::string(17 * 1024, ' '), {}, 413, "too_large"},
        {"POST", "/v1/players/claim", "{}", {}, 400, "missing_field"},
        {"POST", "/v1/players/claim", "{\"code\": 12345678}", {}, 400, "bad_field"},
        {"POST", "/v1/players/claim", "{\"code\": \"ABC\"}", {}, 400, "bad_code"},
        {"GET", "/v1/me", "", {}, 401, "unauthorized"},
        {"GET", "/v1/me", "", {{"authorization", "Bearer short"}}, 401, "unauthorized"},
        {"GET", "/v1/me", "", {{"authorization", "Basic " + player.token}}, 401, "unauthorized"},
        {"GET", "/v1/me", "", {{"authorization", "Bearer " + tokens::NewToken()}}, 401, "unauthorized"},
        {"DELETE", "/v1/me", "", {{"authorization", "Bearer " + tokens::NewToken()}}, 401, "unauthorized"},
        {"POST",
         "/v1/me/name",
         "{\"lang\": []}",
         {{"authorization", "Bearer " + player.token}},
         400,
         "bad_field"},
        {"POST", "/v1/me/link", "", {}, 401, "unauthorized"},
        {"PATCH", "/v1/me", "", {}, 405, "method_not_allowed"},
        {"GET", "/v1/nothing", "", {}, 404, "not_found"},
    };
    for (const Case& c : cases) {
        HttpResponse response = api.Call(c.method, c.target, c.body, c.headers);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.target << " " << c.body.substr(0, 40);
        EXPECT_EQ(ApiHarness::Parse(response)["error"].asString(), c.error)
            << c.target << " " << c.body.substr(0, 40);
        // Besides the fixed error code, each refusal carries a message as text.
        EXPECT_TRUE(ApiHarness::Parse(response)["message"].isString());
    }
    // Compared once after the whole table, so one stray row from any case fails here. The player
    // was created before the first count and is in both.
    EXPECT_EQ(api.Rows(), before);
}

} // namespace

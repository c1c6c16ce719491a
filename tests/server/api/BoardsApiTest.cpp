/*
 * Checks the leaderboards: ranks and ties, the window of rows a query asks for, the caller's own
 * row, and the refusal of bad names and queries. The ranking test posts its times through the
 * daily result endpoint, then reads them back from the day's board and the streak board. The
 * refusal test needs no results, since its requests fail on the name, the query or the token.
 */
#include "tests/server/api/ApiHarness.h"

#include <gtest/gtest.h>

namespace {

// The day at whose noon the harness clock stands, so results for it are accepted.
const CalendarDate TODAY = *CalendarDate::Parse("2026-12-26");

// Keeps the ranks in the order the rows came, so one comparison checks order, ties and the size of
// the window.
std::vector<int> Ranks(const Json::Value& body) {
    std::vector<int> ranks;
    for (const Json::Value& row : body["rows"])
        ranks.push_back(row["rank"].asInt());
    return ranks;
}

TEST(BoardsApi, ADaysBoardRanksTimesLowestFirstWithTiesSharingARank) {
    ApiHarness api;
    const auto moves = ApiHarness::Solution(TODAY);
    std::vector<ApiHarness::NewPlayer> players;
    // Sorted, these are 20, 30, 30, 40, 50 and 60 seconds, ranked 1, 2, 2, 4, 5, 6: the tie uses
    // up rank 3. players[i] owns times[i], so players[1] leads and players[0] is fifth.
    const int64_t times[] = {50'000, 20'000, 30'000, 30'000, 40'000, 60'000};
    for (int64_t time : times) {
        players.push_back(api.Player());
        ASSERT_EQ(api.As(players.back().token, "POST", "/v1/daily/2026-12-26/result",
                         ApiHarness::ResultBody(moves, time))
                      .status,
                  200);
    }
    Json::Value top = ApiHarness::Parse(api.Call("GET", "/v1/boards/daily-2026-12-26?from=1&count=4"));
    EXPECT_EQ(top["board"].asString(), "daily-2026-12-26");
    EXPECT_EQ(top["total"].asInt(), 6);
    EXPECT_EQ(Ranks(top), (std::vector<int>{1, 2, 2, 4}));
    EXPECT_EQ(top["rows"][0]["name"].asString(), players[1].name);
    EXPECT_EQ(top["rows"][0]["score"].asInt64(), 20'000);
    EXPECT_FALSE(top.isMember("me")) << "no token, no own row";

    // Three rows centred on rank 5 are ranks 4, 5 and 6.
    Json::Value around =
        ApiHarness::Parse(api.As(players[0].token, "GET", "/v1/boards/daily-2026-12-26?around=me&count=3"));
    EXPECT_EQ(Ranks(around), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(around["me"]["rank"].asInt(), 5);
    EXPECT_EQ(around["me"]["name"].asString(), players[0].name);

    // Only two of the six rows are left from 5 on, fewer than a full page and no error. The own
    // row comes beside the window.
    Json::Value later =
        ApiHarness::Parse(api.As(players[0].token, "GET", "/v1/boards/daily-2026-12-26?from=5"));
    EXPECT_EQ(Ranks(later), (std::vector<int>{5, 6}));
    EXPECT_EQ(later["me"]["score"].asInt64(), 50'000);

    // A player with no result has no place to centre on, so the rows are empty and "me" is null. A
    // day nobody played is likewise an empty board, not a 404.
    auto newcomer = api.Player();
    Json::Value none =
        ApiHarness::Parse(api.As(newcomer.token, "GET", "/v1/boards/daily-2026-12-26?around=me"));
    EXPECT_TRUE(none["rows"].empty());
    EXPECT_TRUE(none["me"].isNull());
    EXPECT_EQ(ApiHarness::Parse(api.Call("GET", "/v1/boards/daily-2026-12-25"))["total"].asInt(), 0);

    // Each player has played one day, so all six streaks are 1 and share rank 1.
    Json::Value streaks = ApiHarness::Parse(api.As(players[2].token, "GET", "/v1/boards/daily-streak"));
    EXPECT_EQ(streaks["total"].asInt(), 6);
    EXPECT_EQ(Ranks(streaks), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(streaks["me"]["score"].asInt(), 1);
}

TEST(BoardsApi, BadBoardsAndQueriesAreRefused) {
    ApiHarness api;
    auto player = api.Player();
    // A name with characters or separators no board name may hold gives 400; one that is merely no
    // board, such as the month 13, gives 404. The token flag sends a real token, so "around=you"
    // fails for its word and not for want of a player.
    struct Case {
        std::string target;
        bool token;
        int status;
        const char* error;
    } cases[] = {
        {"/v1/boards/../players", false, 400, "bad_board"},
        {"/v1/boards/daily-../../etc", false, 400, "bad_board"},
        {"/v1/boards/daily-2026-12-26/x", false, 400, "bad_board"},
        {std::string("/v1/boards/daily-\x01"), false, 400, "bad_board"},
        {"/v1/boards/daily-\xc3\xa9t\xc3\xa9", false, 400, "bad_board"},
        {"/v1/boards/weekly", false, 404, "unknown_board"},
        {"/v1/boards/daily-2026-13-01", false, 404, "unknown_board"},
        {"/v1/boards/", false, 404, "unknown_board"},
        {"/v1/boards/daily-streak?from=0", false, 400, "bad_query"},
        {"/v1/boards/daily-streak?count=101", false, 400, "bad_query"},
        {"/v1/boards/daily-streak?count=ten", false, 400, "bad_query"},
        {"/v1/boards/daily-streak?around=you", true, 400, "bad_query"},
        {"/v1/boards/daily-streak?around=me", false, 401, "unauthorized"},
    };
    for (const Case& c : cases) {
        HttpResponse response = c.token ? api.As(player.token, "GET", c.target) : api.Call("GET", c.target);
        EXPECT_EQ(response.status, c.status) << c.target;
        EXPECT_EQ(ApiHarness::Parse(response)["error"].asString(), c.error) << c.target;
    }
    HttpResponse forged =
        api.Call("GET", "/v1/boards/daily-streak", "", {{"authorization", "Bearer " + std::string(43, 'A')}});
    EXPECT_EQ(forged.status, 401) << "a token that is no one's is refused, not ignored";
}

} // namespace

/*
 * Checks the daily puzzle's result endpoint, which replays a list of moves on the day's level
 * before it records the time. The tests post real solutions, altered ones and wrong days, and move
 * the harness clock across midnight to find where a day closes. Refused calls are held against row
 * counts taken before them. The last test calls the check directly and compares it with the game's
 * own move rules.
 */
#include "tests/server/api/ApiHarness.h"

#include "server/api/DailyCheck.h"

#include "game/puzzle/MoveRules.h"

#include <gtest/gtest.h>

namespace {

const CalendarDate TODAY = *CalendarDate::Parse("2026-12-26");
const std::string RESULT = "/v1/daily/2026-12-26/result";

// The two players take turns on purpose: the slower one posts first to be rank 1 of 1, and the
// faster one then has a rank to take over.
TEST(DailyApi, ASolutionIsReplayedRankedAndCountedIntoTheStreak) {
    ApiHarness api;
    auto fast = api.Player();
    auto slow = api.Player();
    const auto moves = ApiHarness::Solution(TODAY);
    HttpResponse first = api.As(slow.token, "POST", RESULT, ApiHarness::ResultBody(moves, 90'000));
    ASSERT_EQ(first.status, 200) << first.body;
    Json::Value body = ApiHarness::Parse(first);
    EXPECT_TRUE(body["accepted"].asBool());
    EXPECT_EQ(body["best_ms"].asInt64(), 90'000);
    EXPECT_EQ(body["rank"].asInt(), 1);
    EXPECT_EQ(body["of"].asInt(), 1);
    EXPECT_EQ(body["streak"].asInt(), 1);

    // 30 seconds beat 90, so the newcomer goes in at rank 1 of 2.
    Json::Value second =
        ApiHarness::Parse(api.As(fast.token, "POST", RESULT, ApiHarness::ResultBody(moves, 30'000)));
    EXPECT_EQ(second["rank"].asInt(), 1);
    EXPECT_EQ(second["of"].asInt(), 2);
    Json::Value worse =
        ApiHarness::Parse(api.As(fast.token, "POST", RESULT, ApiHarness::ResultBody(moves, 50'000)));
    EXPECT_EQ(worse["best_ms"].asInt64(), 30'000) << "the best time stays";
    EXPECT_FALSE(worse["improved"].asBool());

    // Yesterday's level is still taken in the first hour after midnight, and joins the streak.
    api.now = ApiHarness::NOON_MS + 12 * 3600 * 1000 + 30 * 60 * 1000; // 2026-12-27 00:30
    // The clock now stands in the 27th, so this day's own level is open too. Played after the
    // 26th, it makes the faster player's streak 2.
    const CalendarDate tomorrow = *CalendarDate::Parse("2026-12-27");
    EXPECT_EQ(
        ApiHarness::Parse(api.As(fast.token, "POST", "/v1/daily/2026-12-27/result",
                                 ApiHarness::ResultBody(ApiHarness::Solution(tomorrow), 40'000)))["streak"]
            .asInt(),
        2);
    // Still 00:30, so the 26th takes a result while the 27th is already being played.
    EXPECT_EQ(api.As(slow.token, "POST", RESULT, ApiHarness::ResultBody(moves, 80'000)).status, 200);
    // 01:01, one minute past the hour of grace. The time sent is better than the player's last, so
    // only the closed day can be what refuses it.
    api.now = ApiHarness::NOON_MS + 12 * 3600 * 1000 + 61 * 60 * 1000;
    HttpResponse late = api.As(slow.token, "POST", RESULT, ApiHarness::ResultBody(moves, 70'000));
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(ApiHarness::Parse(late)["error"].asString(), "day_closed");
}

// A solution one change away from the shortest one.
std::vector<std::string> With(std::vector<std::string> moves, size_t index, const std::string& move) {
    moves[index] = move;
    return moves;
}

// Each forged body breaks one thing, and the answer must name the fault and the index of the move
// where the replay stopped. A real solution goes in at the end, to show that the refusals did not
// shut the player out.
TEST(DailyApi, ForgedShortOrImpossibleSolutionsAreRefusedWithTheFirstBadMove) {
    ApiHarness api;
    auto player = api.Player();
    const DailyLevel level = DailyLevel::Make(TODAY);
    const auto moves = ApiHarness::Solution(TODAY);
    // The cases below replace moves 0 to 2 and drop the last one, so a very short solution would
    // index past the end or test nothing.
    ASSERT_GE(moves.size(), 6u);
    // Without its last move the list is legal but falls short of the target. The index reported is
    // then the number of moves sent, one past the last.
    std::vector<std::string> shortened(moves.begin(), moves.end() - 1);
    std::vector<std::string> extra = moves;
    extra.push_back("del 0"); // no move of any kind is left
    // A kind beyond its count: the first kind with a count, used once more than allowed, first.
    std::vector<std::string> spent;
    // Stops at the first kind whose count is 0, so that a single move of it already overspends.
    // When the day allows some of every kind, the list stays empty and the check below is skipped.
    for (int32_t kind = 0; kind < MUTATION_COUNT && spent.empty(); ++kind) {
        if (level.budget.counts[static_cast<size_t>(kind)] == 0) {
            levels::Move move{static_cast<Mutation>(kind), 0, ACTG::A};
            // Substituting a letter by itself is illegal for another reason. Where the strand
            // starts with A the move uses C, so that the spent count is what refuses it.
            if (move.kind == Mutation::SUB && level.left[0] == ACTG::A) move.letter = ACTG::C;
            spent = {levels::FormatMove(move)};
        }
    }
    // Two past the last index of the starting strand, while an insertion right after its last
    // letter would be at left.size().
    const std::string far = "ins " + std::to_string(level.left.size() + 1) + " A";
    // A negative move means that the index is not compared. The time bounds are tried from just
    // outside: 6 moves at 400 ms each make 2,400 ms, so 2,399 is too fast, and one millisecond
    // over 24 hours is too slow. Of 65 moves the one at index 64 is reported, the first past the
    // bound of 64. Wrong field types give 400, but a number inside the moves list counts as a bad
    // move and gives 422.
    struct Case {
        std::string body;
        int status;
        const char* error;
        int move;
    } cases[] = {
        {ApiHarness::ResultBody(shortened, 60'000), 422, "not_solved", static_cast<int>(shortened.size())},
        {ApiHarness::ResultBody(extra, 60'000), 422, "illegal_move", static_cast<int>(moves.size())},
        {ApiHarness::ResultBody(With(moves, 2, far), 60'000), 422, "illegal_move", 2},
        {ApiHarness::ResultBody(With(moves, 1, "ins 0 X"), 60'000), 422, "bad_move", 1},
        {ApiHarness::ResultBody(With(moves, 0, "jump 3"), 60'000), 422, "bad_move", 0},
        {ApiHarness::ResultBody({}, 60'000), 422, "not_solved", 0},
        {ApiHarness::ResultBody(moves, 400 * static_cast<int64_t>(moves.size()) - 1), 422, "too_fast", -2},
        {ApiHarness::ResultBody(moves, 24LL * 3600 * 1000 + 1), 422, "too_slow", -2},
        {ApiHarness::ResultBody(std::vector<std::string>(65, "del 0"), 60'000), 422, "bad_move", 64},
        {R"({"moves": "ins 0 C", "time_ms": 5000})", 400, "missing_field", -1},
        {R"({"moves": [], "time_ms": "5000"})", 400, "bad_field", -1},
        {R"({"moves": [], "time_ms": 5.5})", 400, "bad_field", -1},
        {R"({"moves": [3], "time_ms": 60000})", 422, "bad_move", 0},
        {R"({"moves": []})", 400, "missing_field", -1},
    };
    if (!spent.empty()) {
        const auto forged = ApiHarness::ResultBody(spent, 60'000);
        EXPECT_EQ(ApiHarness::Parse(api.As(player.token, "POST", RESULT, forged))["error"].asString(),
                  "illegal_move");
    }
    auto before = api.Rows();
    for (const Case& c : cases) {
        HttpResponse response = api.As(player.token, "POST", RESULT, c.body);
        EXPECT_EQ(response.status, c.status) << c.body;
        Json::Value body = ApiHarness::Parse(response);
        EXPECT_EQ(body["error"].asString(), c.error) << c.body;
        if (c.move >= 0) {
            EXPECT_EQ(body["move"].asInt(), c.move) << c.body;
        }
    }
    // Rank 1 also shows that none of the forged times reached the board.
    EXPECT_EQ(
        ApiHarness::Parse(api.As(player.token, "POST", RESULT, ApiHarness::ResultBody(moves, 60'000)))["rank"]
            .asInt(),
        1)
        << "the real solution still goes through";
    auto after = api.Rows();
    // One row more after all these calls: the accepted one.
    EXPECT_EQ(after["daily_results"], before["daily_results"] + 1);
}

// Noon is well past the hour of grace, so yesterday is as closed as tomorrow or a day years ago.
// Strings that are no date get 400 instead, among them 30 February, which has the right shape.
TEST(DailyApi, OnlyTheServersDayIsTaken) {
    ApiHarness api;
    auto player = api.Player();
    const auto before = api.Rows();
    struct Case {
        std::string day;
        int status;
        const char* error;
    } cases[] = {
        {"2026-12-27", 409, "day_closed"}, // tomorrow
        {"2026-12-25", 409, "day_closed"}, // yesterday, at noon
        {"2020-01-01", 409, "day_closed"}, {"2026-02-30", 400, "bad_date"},
        {"26-12-2026", 400, "bad_date"},   {"2026-12-26x", 400, "bad_date"},
    };
    for (const Case& c : cases) {
        // For a real date the body holds that day's own solution, so only the day can be the
        // reason for the refusal. An impossible date has no level to solve and gets an empty list.
        const auto date = CalendarDate::Parse(c.day);
        const auto body =
            ApiHarness::ResultBody(date ? ApiHarness::Solution(*date) : std::vector<std::string>{}, 60'000);
        HttpResponse response = api.As(player.token, "POST", "/v1/daily/" + c.day + "/result", body);
        EXPECT_EQ(response.status, c.status) << c.day;
        EXPECT_EQ(ApiHarness::Parse(response)["error"].asString(), c.error) << c.day;
    }
    // Right day and right solution, but no token: a result has to belong to a player.
    EXPECT_EQ(api.Call("POST", RESULT, ApiHarness::ResultBody(ApiHarness::Solution(TODAY), 60'000)).status,
              401);
    EXPECT_EQ(api.Rows(), before);
}

TEST(DailyApi, TheCheckSharesTheGamesMoveRules) {
    // Every move of a real solution is legal under the game's rules at its turn, and the check's
    // faults are exactly those rules'.
    const DailyLevel level = DailyLevel::Make(TODAY);
    // Working copies, because the level is needed unchanged for the check below.
    DNA strand = level.left;
    levels::Budget remaining = level.budget;
    for (const levels::Move& move : level.solution) {
        // The check comes before the mutation: a move's position refers to the strand as the
        // earlier moves left it, and its kind must still have some count left. Changing the strand
        // first would judge the move against its own outcome.
        ASSERT_EQ(levels::CheckMove(strand, move, remaining), levels::MoveFault::NONE);
        Mutate(strand, move.kind, move.pos, move.letter);
        --remaining[move.kind];
    }
    const auto moves = ApiHarness::Solution(TODAY);
    // The same solution as text, so this also covers writing the moves out and reading them back.
    EXPECT_EQ(DailyCheck::Check(level, moves, 60'000).fault, DailyVerdict::Fault::NONE);
    // Substituting a letter by itself is refused by the play screen, so by the check too.
    const std::string same = "sub 0 " + ACTGToChar(level.left[0]);
    // (Refused as spent when the day has no substitution: illegal either way.)
    EXPECT_EQ(DailyCheck::Check(level, {same}, 60'000).fault, DailyVerdict::Fault::ILLEGAL);
}

} // namespace

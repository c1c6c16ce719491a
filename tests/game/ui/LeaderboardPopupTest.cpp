#include "game/ui/LeaderboardPopup.h"

#include "game/online/DailyBoards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Row = LeaderboardPopup::Row;

// `count` players ranked 1 to count, the player's own row at `mine` (0: not on the board).
std::vector<Row> Board(int count, int mine) {
    std::vector<Row> rows;
    for (int rank = 1; rank <= count; ++rank)
        rows.push_back({rank, "p" + std::to_string(rank), std::to_string(rank * 100), rank == mine});
    return rows;
}

// "rank name" per shown row, "*" after the player's own, "..." for the gap.
std::vector<std::string> Shown(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& row : LeaderboardPopup::Visible(rows))
        out.push_back(row.rank == 0 ? "..." : std::to_string(row.rank) + (row.mine ? "*" : ""));
    return out;
}

TEST(LeaderboardPopup, ShowsTheTopRowsAndAlwaysThePlayersOwn) {
    struct Case {
        int count, mine;
        std::vector<std::string> shown;
    } cases[] = {
        {3, 2, {"1", "2*", "3"}},
        {0, 0, {}},
        {12, 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10*"}},
        // Far down: the tenth row gives way to the gap mark, then the player's row.
        {14, 14, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "...", "14*"}},
        {14, 11, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "...", "11*"}},
        {14, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(Board(c.count, c.mine)), c.shown) << c.count << " rows, mine " << c.mine;
}

TEST(LeaderboardPopup, TimesInMinutesSecondsAndTenths) {
    struct Case {
        uint64_t ms;
        const char* text;
    } cases[] = {{0, "0:00.0"}, {4883, "0:04.8"}, {59999, "0:59.9"}, {60000, "1:00.0"}, {3723456, "62:03.4"}};
    for (const Case& c : cases)
        EXPECT_EQ(LeaderboardPopup::FormatTime(c.ms), c.text) << c.ms;
}

TEST(DailyBoards, OneBoardADayAndTimesInWholeMilliseconds) {
    EXPECT_EQ(DailyBoards::DayId({2026, 12, 26}), "daily-2026-12-26");
    EXPECT_EQ(DailyBoards::DayId({2027, 1, 2}), "daily-2027-01-02");
    EXPECT_NE(DailyBoards::DayId({2026, 12, 26}), DailyBoards::STREAK_ID);
    struct Case {
        float seconds;
        uint64_t ms;
    } cases[] = {{4.8833f, 4883}, {0.0f, 0}, {-1.0f, 0}, {61.25f, 61250}};
    for (const Case& c : cases)
        EXPECT_EQ(DailyBoards::TimeScore(c.seconds), c.ms) << c.seconds;
    // A board's score reads as a time, the streak board's as a count.
    EXPECT_EQ(DailyBoards::FormatScore("daily-2026-12-26", 4883), "0:04.8");
    EXPECT_EQ(DailyBoards::FormatScore(DailyBoards::STREAK_ID, 3), "3");
}

} // namespace

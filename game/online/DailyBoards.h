#pragma once

#include "game/daily/CalendarDate.h"
#include "game/daily/DailyRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// The daily level's leaderboards: one per day ranking the times (in milliseconds, lowest first)
// and one for all time ranking the best streaks (highest first). kvLeaderboards holds the day's
// board at index DAY and the streak board at STREAK.
struct DailyBoards {
    static constexpr size_t DAY = 0;
    static constexpr size_t STREAK = 1;
    static constexpr const char* STREAK_ID = "daily-streak";

    // "daily-YYYY-MM-DD".
    static std::string DayId(const CalendarDate& date);
    // Sets kvLeaderboards' list to that day's boards.
    static void Use(const CalendarDate& date);
    // A daily win: its time on the day's board, with the moves that won it (a server checks them),
    // and the best streak on the streak board.
    // False when there are no boards to take it.
    static bool Submit(const CalendarDate& date, float seconds, int32_t bestStreak,
                       const std::vector<std::string>& moves = {});
    // At start: the result of a win that was saved but never queued (the run was killed between
    // the two) goes out now, and the record notes it; true when it did.
    static bool SubmitUnsent(DailyRecord& record, const CalendarDate& today);
    static uint64_t TimeScore(float seconds);
    // What a board's screen shows: "Dec 26" over the times, the streak heading over the days.
    static std::string Title(const std::string& board);
    static std::string FormatScore(const std::string& board, uint64_t score);
};

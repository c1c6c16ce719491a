#pragma once

#include "game/daily/CalendarDate.h"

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
    static void Submit(const CalendarDate& date, float seconds, int32_t bestStreak,
                       const std::vector<std::string>& moves = {});
    static uint64_t TimeScore(float seconds);
    // What a board's screen shows: "Dec 26" over the times, the streak heading over the days.
    static std::string Title(const std::string& board);
    static std::string FormatScore(const std::string& board, uint64_t score);
};

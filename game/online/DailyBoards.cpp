/*
 * Sends a daily win to kvLeaderboards and builds the titles and score texts of those boards.
 * Scores are addressed by index into the list the service holds, so Use has to set the right day
 * before SubmitScore. A late result switches the list to its own day and then back to today.
 */
#include "game/online/DailyBoards.h"

#include "game/ui/LeaderboardPopup.h"

#include "kvlib/online/kvLeaderboards.h"
#include "kvlib/text/kvLoc.h"

#include <cmath>
#include <optional>
#include <vector>

std::string DailyBoards::DayId(const CalendarDate& date) {
    return "daily-" + date.Format();
}

void DailyBoards::Use(const CalendarDate& date) {
    if (kvLeaderboards* boards = kvLeaderboards::Get()) boards->InitLeaderboards({DayId(date), STREAK_ID});
}

// Whole milliseconds, rounded: 83.456 seconds gives 83456. Zero or negative times give 0, which
// keeps a negative value out of the unsigned cast.
uint64_t DailyBoards::TimeScore(float seconds) {
    return seconds > 0 ? static_cast<uint64_t>(std::llround(static_cast<double>(seconds) * 1000)) : 0;
}

bool DailyBoards::Submit(const CalendarDate& date, float seconds, int32_t bestStreak,
                         const std::vector<std::string>& moves) {
    kvLeaderboards* boards = kvLeaderboards::Get();
    // Checked before Use, so a refused submit leaves the list of boards as it was.
    if (!boards || !boards->CanSubmit()) return false;
    Use(date);
    boards->SubmitScore(DAY, TimeScore(seconds), moves);
    if (bestStreak > 0) boards->SubmitScore(STREAK, static_cast<uint64_t>(bestStreak));
    return true;
}

bool DailyBoards::SubmitUnsent(DailyRecord& record, const CalendarDate& today) {
    if (!record.HasUnsentResult(static_cast<int32_t>(today.DayNumber()))) return false;
    if (!Submit(CalendarDate::FromDayNumber(record.LastDay), record.LastTime, record.BestStreak,
                record.LastMoves))
        return false;
    // The boards of the day in play stay those of today.
    Use(today);
    // Set only once Submit took the scores; a refusal leaves the record unchanged, so a later call
    // can try again.
    record.LastQueued = true;
    return true;
}

std::string DailyBoards::Title(const std::string& board) {
    kvLoc* loc = kvLoc::Get();
    // STREAK_ID also starts with "daily-", so it is matched before the rest is parsed as a date.
    if (board == STREAK_ID) return loc ? loc->GetText("leaderboard_streak") : board;
    const std::string prefix = "daily-";
    std::optional<CalendarDate> date =
        board.rfind(prefix, 0) == 0 ? CalendarDate::Parse(board.substr(prefix.size())) : std::nullopt;
    if (!date || !loc) return board;
    return loc->GetText("daily") + " " + loc->FormatDateDayMon(date->day, date->month - 1);
}

std::string DailyBoards::FormatScore(const std::string& board, uint64_t score) {
    return board == STREAK_ID ? std::to_string(score) : LeaderboardPopup::FormatTime(score);
}

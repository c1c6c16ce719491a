#pragma once

#include "game/daily/CalendarDate.h"

#include <cstdint>
#include <string>

// The line a player shares after winning the day's level: the date, the time, the moves against
// par and the streak, nothing of the strands. `format` is the localised "share_text":
// "%s" the date, "%s" the time, then "%d" moves, "%d" par and "%d" days in a row.
struct DailyShare {
    static std::string Text(const std::string& format, const CalendarDate& date, float seconds, int32_t moves,
                            int32_t par, int32_t streak);
    // The same in the player's language, put on the clipboard; true when it got there.
    static bool Copy(const CalendarDate& date, float seconds, int32_t moves, int32_t par, int32_t streak);
};

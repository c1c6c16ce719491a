#pragma once

#include "game/daily/CalendarDate.h"

#include <optional>
#include <string>

// Which calendar day it is for the daily level: the UTC day of the system clock, unless a run
// names the day ("--date YYYY-MM-DD" on the command line, or QUARN_DATE in the environment; the
// option wins). Tests and screenshots use that to play a given day.
class DailyClock {
  public:
    static constexpr const char* ENVIRONMENT = "QUARN_DATE";
    static constexpr const char* OPTION = "--date";

    static CalendarDate Today();
    // Fixes the day for the rest of the run; nullopt goes back to the clock.
    static void SetOverride(std::optional<CalendarDate> date);
    static std::optional<CalendarDate> Override();

    // The date after "--date" in an application command line, else that of QUARN_DATE; nullopt
    // when neither holds a valid date (an invalid one is logged).
    static std::optional<CalendarDate> FromCommandLine(const std::string& commandLine);
    // The UTC day of a time in seconds since 1970.
    static CalendarDate FromUnixTime(int64_t seconds);
};

/*
 * Decides which day is today: the override if set, else the system clock's UTC day.
 * FromCommandLine only finds and parses a date; it changes Today once it is passed to SetOverride.
 */
#include "game/daily/DailyClock.h"

#include "engine/core/Log.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

std::optional<CalendarDate>& OverrideSlot() {
    static std::optional<CalendarDate> date;
    return date;
}

std::optional<CalendarDate> ParseLogged(const std::string& text, const char* from) {
    std::optional<CalendarDate> date = CalendarDate::Parse(text);
    if (!date) engine::log("daily: %s \"%s\" is not a date YYYY-MM-DD", from, text.c_str());
    return date;
}

} // namespace

CalendarDate DailyClock::Today() {
    if (OverrideSlot()) return *OverrideSlot();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return FromUnixTime(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

void DailyClock::SetOverride(std::optional<CalendarDate> date) {
    OverrideSlot() = date;
}

std::optional<CalendarDate> DailyClock::Override() {
    return OverrideSlot();
}

std::optional<CalendarDate> DailyClock::FromCommandLine(const std::string& commandLine) {
    std::istringstream words(commandLine);
    std::string word;
    while (words >> word) {
        if (word == OPTION) {
            std::string value;
            words >> value;
            // The first option decides: a missing or invalid date is logged and gives nullopt,
            // without trying the environment.
            return ParseLogged(value, OPTION);
        }
    }
    if (const char* value = std::getenv(ENVIRONMENT); value && *value) return ParseLogged(value, ENVIRONMENT);
    return std::nullopt;
}

CalendarDate DailyClock::FromUnixTime(int64_t seconds) {
    // Rounds down before 1970 too: -1 second gives day -1, where plain division would give day 0.
    const int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return CalendarDate::FromDayNumber(day);
}

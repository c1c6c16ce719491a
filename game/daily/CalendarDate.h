#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A day of the proleptic Gregorian calendar, as the UTC clock names it.
struct CalendarDate {
    int32_t year = 1970;
    int32_t month = 1; // 1 to 12
    int32_t day = 1;   // 1 to the month's length

    bool operator==(const CalendarDate&) const = default;

    // Strictly "YYYY-MM-DD" with four, two and two digits, a real day of a year 1 to 9999.
    static std::optional<CalendarDate> Parse(const std::string& text);
    // Day 0 is 1970-01-01; earlier days are negative.
    static CalendarDate FromDayNumber(int64_t day);

    int64_t DayNumber() const;
    // "YYYY-MM-DD".
    std::string Format() const;
    // 0 Monday to 6 Sunday.
    int32_t Weekday() const;
    // A 32-bit number unique to the date (YYYYMMDD): the seed of its daily level.
    uint32_t Seed() const;
};

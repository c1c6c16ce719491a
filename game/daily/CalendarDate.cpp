/*
 * Converts between calendar dates and a running day number, and derives text, weekday and seed
 * from a date. DayNumber and FromDayNumber are inverses and must change together: both count years
 * from March 1, which puts the leap day last, and split off whole 400-year eras first. Only Parse
 * validates; the other methods take the fields as they are.
 */
#include "game/daily/CalendarDate.h"

#include <cstdio>

namespace {

bool IsLeap(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : DAYS[month - 1];
}

// Whole division rounding towards minus infinity.
int64_t FloorDiv(int64_t a, int64_t b) {
    // Plain division cuts towards zero: -1 / 400 is 0, and the correction makes it -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::optional<CalendarDate> CalendarDate::Parse(const std::string& text) {
    // The length test comes first, so the fixed positions read here and below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int32_t fields[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (size_t f = 0; f < 3; ++f) {
        for (size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            fields[f] = fields[f] * 10 + (text[i] - '0');
        }
    }
    const CalendarDate date{fields[0], fields[1], fields[2]};
    // The month is tested before DaysInMonth uses it as a table index.
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

// Days from the civil date, counting eras of 400 years (146097 days) from 0000-03-01.
int64_t CalendarDate::DayNumber() const {
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = FloorDiv(y, 400);
    const int64_t yearOfEra = y - era * 400;
    const int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // The fraction gives the days before each month counted from March: 0, 31 for April, 61 for
    // May.
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The shift makes 1970-01-01 day 0: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

CalendarDate CalendarDate::FromDayNumber(int64_t dayNumber) {
    const int64_t z = dayNumber + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing. The last term matters on the era's final day:
    // 146096 becomes 145999, year 399, where 146000 would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 30 gives 0 (March), day 31 gives 1 (April).
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    CalendarDate date;
    date.day = static_cast<int32_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    date.month = static_cast<int32_t>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    date.year = static_cast<int32_t>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

std::string CalendarDate::Format() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

uint32_t CalendarDate::Seed() const {
    return static_cast<uint32_t>(year) * 10000u + static_cast<uint32_t>(month) * 100u +
           static_cast<uint32_t>(day);
}

int32_t CalendarDate::Weekday() const {
    // Day 0, 1970-01-01, was a Thursday (3).
    const int64_t shifted = (DayNumber() + 3) % 7;
    // The remainder keeps the sign: day -4 gives -1, which becomes 6, a Sunday.
    return static_cast<int32_t>(shifted < 0 ? shifted + 7 : shifted);
}

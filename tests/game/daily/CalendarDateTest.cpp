/*
 * Tests calendar dates as text and as day numbers, and the clock that decides which date is today.
 * A date is parsed from strict text, turned into a count of days from 1970-01-01 and back, and
 * gives a seed that is the same for the same day. The clock derives the UTC day from a Unix time,
 * unless an override, a command-line option or an environment variable names one. The override and
 * the variable are shared by the whole process, so the clock's fixture clears both after each
 * test.
 */
#include "game/daily/CalendarDate.h"
#include "game/daily/DailyClock.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(CalendarDateTest, ParsesOnlyRealDaysWrittenInFull) {
    struct Case {
        const char* text;
        bool valid;
    };
    // 2000 is a leap year because 400 divides it, while 1900 is not. The text must have four, two
    // and two digits with dashes between them, so a sign, a missing zero or a trailing space is
    // refused.
    const Case cases[] = {
        {"2026-12-26", true},  {"2024-02-29", true},  {"2000-02-29", true},   {"0001-01-01", true},
        {"9999-12-31", true},  {"2023-02-29", false}, {"1900-02-29", false},  {"2026-13-01", false},
        {"2026-00-10", false}, {"2026-04-31", false}, {"2026-12-00", false},  {"0000-01-01", false},
        {"2026-1-01", false},  {"2026/12/26", false}, {"2026-12-26 ", false}, {"", false},
        {"20261226", false},   {"2026-1a-01", false}, {"+026-12-26", false},
    };
    for (const Case& c : cases) {
        const std::optional<CalendarDate> date = CalendarDate::Parse(c.text);
        EXPECT_EQ(date.has_value(), c.valid) << c.text;
        if (date) {
            EXPECT_EQ(date->Format(), c.text);
        }
    }
}

TEST(CalendarDateTest, DayNumbersCountFromTheFirstOfJanuary1970) {
    struct Case {
        const char* text;
        int64_t day;
    };
    // Reference points: the epoch, the day before it, a leap day and the start of a century.
    const Case cases[] = {{"1970-01-01", 0},     {"1969-12-31", -1},    {"1970-03-01", 59},
                          {"2000-03-01", 11017}, {"2024-02-29", 19782}, {"2001-01-01", 11323}};
    for (const Case& c : cases) {
        const CalendarDate date = *CalendarDate::Parse(c.text);
        EXPECT_EQ(date.DayNumber(), c.day) << c.text;
        EXPECT_EQ(CalendarDate::FromDayNumber(c.day), date) << c.text;
    }
}

TEST(CalendarDateTest, ConsecutiveDayNumbersAreConsecutiveDates) {
    // Walking day by day over four centuries checks month lengths and leap years by construction.
    CalendarDate previous = CalendarDate::FromDayNumber(-200000);
    // The 400,000 days walked are more than the 146,097 of the Gregorian calendar's 400-year
    // cycle, so each leap-year rule is met, on both sides of day 0.
    for (int64_t day = -199999; day < 200000; ++day) {
        const CalendarDate date = CalendarDate::FromDayNumber(day);
        // ASSERT stops at the first wrong day; EXPECT could print hundreds of thousands of
        // failures.
        ASSERT_EQ(date.DayNumber(), day);
        const bool nextDay =
            date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
        const bool nextMonth =
            date.year == previous.year && date.month == previous.month + 1 && date.day == 1;
        const bool nextYear = date.year == previous.year + 1 && date.month == 1 && date.day == 1 &&
                              previous.month == 12 && previous.day == 31;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << previous.Format() << " then " << date.Format();
        ASSERT_EQ(CalendarDate::Parse(date.Format()), date);
        previous = date;
    }
}

// Changing only the day or only the year must change the seed, and parsing the same text again
// must not.
TEST(CalendarDateTest, SeedsDifferFromDayToDay) {
    const CalendarDate a = *CalendarDate::Parse("2026-12-26"), b = *CalendarDate::Parse("2026-12-27"),
                       c = *CalendarDate::Parse("2027-12-26");
    EXPECT_NE(a.Seed(), b.Seed());
    EXPECT_NE(a.Seed(), c.Seed());
    EXPECT_EQ(a.Seed(), CalendarDate::Parse("2026-12-26")->Seed());
}

class DailyClockTest : public ::testing::Test {
  protected:
    // Runs even when a test fails half-way, so a fixed day cannot leak into later tests.
    void TearDown() override {
        DailyClock::SetOverride(std::nullopt);
        unsetenv(DailyClock::ENVIRONMENT);
    }
};

// Times before 1970 need division that rounds down. Plain integer division gives -1 / 86400 = 0,
// which would put the last second of 1969 on 1970-01-01. -86400 is exactly one day back, and one
// second less is the day before that.
TEST_F(DailyClockTest, TheUtcDayOfATime) {
    EXPECT_EQ(DailyClock::FromUnixTime(0).Format(), "1970-01-01");
    EXPECT_EQ(DailyClock::FromUnixTime(86399).Format(), "1970-01-01");
    EXPECT_EQ(DailyClock::FromUnixTime(86400).Format(), "1970-01-02");
    EXPECT_EQ(DailyClock::FromUnixTime(-1).Format(), "1969-12-31");
    EXPECT_EQ(DailyClock::FromUnixTime(-86400).Format(), "1969-12-31");
    EXPECT_EQ(DailyClock::FromUnixTime(-86401).Format(), "1969-12-30");
}

TEST_F(DailyClockTest, AnOverrideFixesToday) {
    const CalendarDate day = *CalendarDate::Parse("2031-07-04");
    DailyClock::SetOverride(day);
    EXPECT_EQ(DailyClock::Today(), day);
    DailyClock::SetOverride(std::nullopt);
    // Only the override is checked here, as Today() would now depend on the real clock.
    EXPECT_FALSE(DailyClock::Override().has_value());
}

TEST_F(DailyClockTest, TheOptionWinsOverTheEnvironment) {
    struct Case {
        const char* commandLine;
        const char* environment; // null: unset
        std::optional<std::string> expected;
    };
    // An option that is present but unreadable does not fall back to the variable: "2026-02-30"
    // gives no date although the environment holds a good one.
    const Case cases[] = {
        {"", nullptr, std::nullopt},
        {"-r720x1280 --date 2026-12-27", nullptr, "2026-12-27"},
        {"", "2026-01-31", "2026-01-31"},
        {"--date 2026-12-27 -instant", "2026-01-31", "2026-12-27"},
        {"--date 2026-02-30", "2026-01-31", std::nullopt},
        {"--date", nullptr, std::nullopt},
        {"", "yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.environment) {
            setenv(DailyClock::ENVIRONMENT, c.environment, 1);
        } else {
            unsetenv(DailyClock::ENVIRONMENT);
        }
        const std::optional<CalendarDate> date = DailyClock::FromCommandLine(c.commandLine);
        // Compares as optional text, so "no date" and a wrong date are both told apart from the
        // expected one.
        EXPECT_EQ(date ? std::optional<std::string>(date->Format()) : std::nullopt, c.expected)
            << c.commandLine;
    }
}

// A date from outside that is none is named in the log as it came, its control bytes escaped.
TEST_F(DailyClockTest, AnUnreadableDateIsLoggedWithItsControlBytesEscaped) {
    setenv(DailyClock::ENVIRONMENT, "\x1b[2J\x1b[1;1H2026-12-26", 1);
    engine::LogCapture log;
    EXPECT_FALSE(DailyClock::FromCommandLine("").has_value());
    // The doubled backslash stands for one in the log, so the control byte appears as the four
    // characters \x1b.
    EXPECT_TRUE(log.contains("\"\\x1b[2J\\x1b[1;1H2026-12-26\" is not a date")) << log.text();
    EXPECT_EQ(log.text().find('\x1b'), std::string::npos) << log.text();
}

} // namespace

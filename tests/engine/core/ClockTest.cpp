#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace engine;

namespace {

class ClockTest : public testing::Test {
  protected:
    void TearDown() override { Clock::restoreDefaults(); }
};

TEST_F(ClockTest, SystemUtcMatchesTheSystemClock) {
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    int64_t now = Clock::utcSeconds();
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST_F(ClockTest, SystemMonotonicNeverGoesBackAndSleepWaits) {
    double start = Clock::monotonicSeconds();
    Clock::sleepFor(0.02);
    double end = Clock::monotonicSeconds();
    EXPECT_GE(end - start, 0.02);
    Clock::sleepFor(-1); // returns at once, does not throw or hang
    EXPECT_GE(Clock::monotonicSeconds(), end);
}

TEST_F(ClockTest, SystemLocalTimeAgreesWithLocaltime) {
    const int64_t moment = 1'718'000'000;
    std::time_t t = moment;
    std::tm expected{};
    localtime_r(&t, &expected);
    LocalDateTime d = Clock::localDateTime(moment);
    EXPECT_EQ(d.year, expected.tm_year + 1900);
    EXPECT_EQ(d.month, expected.tm_mon);
    EXPECT_EQ(d.day, expected.tm_mday);
    EXPECT_EQ(d.hour, expected.tm_hour);
    EXPECT_EQ(d.dayOfYear, expected.tm_yday);
}

// The system's answer for a second is kept: asked again for that second, then for others in turn
// (the next second, the next day, a year back) and back, each answer is that moment's own.
TEST_F(ClockTest, SystemLocalTimeOfEachMomentIsItsOwn) {
    const int64_t base = 1'718'000'000;
    for (int64_t moment : {base, base, base + 1, base + 86'400, base - 31'536'000, base + 1, base}) {
        std::time_t t = moment;
        std::tm expected{};
        localtime_r(&t, &expected);
        LocalDateTime d = Clock::localDateTime(moment);
        EXPECT_EQ(d.second, expected.tm_sec) << moment;
        EXPECT_EQ(d.day, expected.tm_mday) << moment;
        EXPECT_EQ(d.year, expected.tm_year + 1900) << moment;
        EXPECT_EQ(d.dayOfYear, expected.tm_yday) << moment;
    }
}

struct Breakdown {
    int64_t utc;
    int offset;
    LocalDateTime expected;
};

class ClockBreakDown : public testing::TestWithParam<Breakdown> {};

TEST_P(ClockBreakDown, SplitsIntoCalendarFields) {
    const Breakdown& c = GetParam();
    LocalDateTime d = Clock::breakDown(c.utc, c.offset);
    EXPECT_EQ(d.year, c.expected.year);
    EXPECT_EQ(d.month, c.expected.month);
    EXPECT_EQ(d.day, c.expected.day);
    EXPECT_EQ(d.hour, c.expected.hour);
    EXPECT_EQ(d.minute, c.expected.minute);
    EXPECT_EQ(d.second, c.expected.second);
    EXPECT_EQ(d.dayOfYear, c.expected.dayOfYear);
}

// Months count from 0, days of the year from 0.
INSTANTIATE_TEST_SUITE_P(Cases, ClockBreakDown,
                         testing::Values(Breakdown{0, 0, {1970, 0, 1, 0, 0, 0, 0}},
                                         // 2024-02-29 12:34:56 UTC, a leap day.
                                         Breakdown{1'709'210'096, 0, {2024, 1, 29, 12, 34, 56, 59}},
                                         // 2024-12-31 23:30 UTC is already 2025-01-01 00:30 at +1 h.
                                         Breakdown{1'735'687'800, 3600, {2025, 0, 1, 0, 30, 0, 0}},
                                         // and still 2024-12-31 at -5 h, the last day of a leap year.
                                         Breakdown{
                                             1'735'687'800, -5 * 3600, {2024, 11, 31, 18, 30, 0, 365}}));

TEST_F(ClockTest, EachSourceCanBeReplacedAndPutBack) {
    Clock::UtcSource previous = Clock::setUtcSource([] { return int64_t(42); });
    EXPECT_FALSE(previous); // the system source is the empty function
    EXPECT_EQ(Clock::utcSeconds(), 42);
    // Local time of "now" follows the replaced UTC source.
    Clock::setLocalTimeSource(Clock::fixedOffsetZone(3600));
    EXPECT_EQ(Clock::localDateTime().hour, 1);
    EXPECT_EQ(Clock::localDateTime().second, 42);

    Clock::setMonotonicSource([] { return 7.5; });
    EXPECT_DOUBLE_EQ(Clock::monotonicSeconds(), 7.5);
    double asked = 0;
    Clock::setSleepFunction([&](double s) { asked += s; });
    Clock::sleepFor(3600); // does not block
    EXPECT_DOUBLE_EQ(asked, 3600);

    Clock::UtcSource mine = Clock::setUtcSource(std::move(previous));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine(), 42);
    EXPECT_GT(Clock::utcSeconds(), 1'600'000'000);
}

TEST_F(ClockTest, ManualClockAdvancesEverySourceAndRestoresOnExit) {
    Clock::setUtcSource([] { return int64_t(5); });
    {
        ManualClock clock(86'400 - 1, 0); // one second before 1970-01-02
        EXPECT_EQ(Clock::utcSeconds(), 86'399);
        EXPECT_EQ(Clock::localDateTime().dayOfYear, 0);
        clock.advance(0.5);
        EXPECT_EQ(Clock::utcSeconds(), 86'399); // truncated
        Clock::sleepFor(0.5);                   // sleeping is advancing
        EXPECT_EQ(Clock::utcSeconds(), 86'400);
        EXPECT_EQ(Clock::localDateTime().dayOfYear, 1);
        EXPECT_DOUBLE_EQ(Clock::monotonicSeconds(), 1.0);
        EXPECT_DOUBLE_EQ(clock.sleptSeconds(), 0.5);
        clock.advance(-10); // ignored: time never runs back
        EXPECT_DOUBLE_EQ(Clock::monotonicSeconds(), 1.0);
        clock.setUtc(1000);
        EXPECT_EQ(Clock::utcSeconds(), 1000);
        EXPECT_DOUBLE_EQ(Clock::monotonicSeconds(), 1.0); // unaffected by setting the date
    }
    EXPECT_EQ(Clock::utcSeconds(), 5);
}

TEST_F(ClockTest, ReadingAndReplacingFromSeveralThreadsIsSafe) {
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            Clock::utcSeconds();
            Clock::monotonicSeconds();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        Clock::setUtcSource([i] { return int64_t(i); });
        Clock::setMonotonicSource([i] { return double(i); });
    }
    stop = true;
    reader.join();
    EXPECT_EQ(Clock::utcSeconds(), 1999);
}

} // namespace

#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

// A moment broken down in local time.
struct LocalDateTime {
    int year = 1970;   // in full, e.g. 2024
    int month = 0;     // 0..11
    int day = 1;       // day of the month, 1..31
    int hour = 0;      // 0..23
    int minute = 0;    // 0..59
    int second = 0;    // 0..60 (leap second)
    int dayOfYear = 0; // 0..365
};

// Every time source of the program goes through here, so tests can fix "now", the time zone and the
// passage of time. Each source is replaceable on its own; an empty function restores the system one.
// Safe from any thread.
class Clock {
  public:
    using UtcSource = std::function<int64_t()>;
    using LocalTimeSource = std::function<LocalDateTime(int64_t utcSeconds)>;
    using MonotonicSource = std::function<double()>;
    using SleepFunction = std::function<void(double seconds)>;

    // Whole seconds since 1970-01-01 UTC, truncated.
    static int64_t utcSeconds();
    // `utcSeconds` (now when none is given) broken down in local time.
    static LocalDateTime localDateTime(std::optional<int64_t> utcSeconds = std::nullopt);
    // Seconds from an arbitrary start; never goes back.
    static double monotonicSeconds();
    // Suspends the calling thread (negative or zero: returns at once).
    static void sleepFor(double seconds);

    // Each setter returns the source it replaced, so a caller can put it back.
    static UtcSource setUtcSource(UtcSource source);
    static LocalTimeSource setLocalTimeSource(LocalTimeSource source);
    static MonotonicSource setMonotonicSource(MonotonicSource source);
    static SleepFunction setSleepFunction(SleepFunction sleep);
    // All four back to the system's.
    static void restoreDefaults();

    // A local-time source for a fixed zone `offsetSeconds` east of UTC (no daylight saving).
    static LocalTimeSource fixedOffsetZone(int offsetSeconds);
    // Breakdown of a UTC moment shifted by `offsetSeconds`.
    static LocalDateTime breakDown(int64_t utcSeconds, int offsetSeconds);
};

// Test clock: while it lives, UTC, monotonic time and sleeps are manual (sleeping advances it), and
// local time is the given fixed zone. The previous sources come back when it is destroyed.
class ManualClock {
  public:
    explicit ManualClock(int64_t utcStart = 1'700'000'000, int zoneOffsetSeconds = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(double seconds);
    void setUtc(int64_t utcSeconds);
    double monotonic() const;
    // Total time asked of `sleepFor` while this clock was installed.
    double sleptSeconds() const;

  private:
    struct State;
    State* _state;
    Clock::UtcSource _prevUtc;
    Clock::LocalTimeSource _prevLocal;
    Clock::MonotonicSource _prevMonotonic;
    Clock::SleepFunction _prevSleep;
};

} // namespace engine

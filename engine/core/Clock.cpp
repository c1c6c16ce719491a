/*
 * Answers time queries and sleeps through four replaceable functions, falling back to the system
 * when one is empty. The functions sit in one struct behind one mutex; readers take a copy, and
 * setters swap in the new one and hand back the old. ManualClock builds on that exchange: it
 * installs functions that read and advance its own State, keeps the ones it displaced, and puts
 * them back when destroyed.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <thread>

namespace engine {

namespace {

struct Sources {
    std::mutex mutex;
    Clock::UtcSource utc;
    Clock::LocalTimeSource local;
    Clock::MonotonicSource monotonic;
    Clock::SleepFunction sleep;
};

Sources& sources() {
    static Sources s;
    return s;
}

// Copy under the lock, call outside it: a source may itself read the clock or sleep.
template <typename F> F copyOf(F Sources::*member) {
    Sources& s = sources();
    std::lock_guard lock(s.mutex);
    return s.*member;
}

// Taking the old source and storing the new one happen under one lock, so two threads swapping at
// once each get back a different predecessor.
template <typename F> F swapIn(F Sources::*member, F next) {
    Sources& s = sources();
    std::lock_guard lock(s.mutex);
    F previous = std::move(s.*member);
    s.*member = std::move(next);
    return previous;
}

// tm_year counts from 1900, so 124 becomes 2024; tm_mon is already 0-based and is kept that way.
LocalDateTime fromTm(const std::tm& t) {
    LocalDateTime d;
    d.year = t.tm_year + 1900;
    d.month = t.tm_mon;
    d.day = t.tm_mday;
    d.hour = t.tm_hour;
    d.minute = t.tm_min;
    d.second = t.tm_sec;
    d.dayOfYear = t.tm_yday;
    return d;
}

LocalDateTime systemLocal(int64_t utc) {
    // Services ask every frame, and in the page each answer is a trip to JavaScript's Date: the
    // same second gets the same answer.
    thread_local struct {
        int64_t utc = 0;
        // Tells an empty cache from a cached answer for second 0.
        bool known = false;
        LocalDateTime local;
    } last;
    if (last.known && last.utc == utc) return last.local;
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm parts{};
    // When the system cannot convert the moment, the answer is its UTC breakdown. It is not
    // cached, so the next call tries again.
    if (localtime_r(&t, &parts) == nullptr) return Clock::breakDown(utc, 0);
    last = {utc, true, fromTm(parts)};
    return last.local;
}

} // namespace

int64_t Clock::utcSeconds() {
    if (UtcSource source = copyOf(&Sources::utc)) return source();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

LocalDateTime Clock::localDateTime(std::optional<int64_t> utc) {
    // "Now" comes from utcSeconds, so a replaced UTC source also steers local time.
    int64_t moment = utc ? *utc : utcSeconds();
    if (LocalTimeSource source = copyOf(&Sources::local)) return source(moment);
    return systemLocal(moment);
}

double Clock::monotonicSeconds() {
    if (MonotonicSource source = copyOf(&Sources::monotonic)) return source();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Clock::sleepFor(double seconds) {
    // A replacement receives the value unfiltered and has to handle zero, negative and NaN itself.
    if (SleepFunction sleep = copyOf(&Sources::sleep)) {
        sleep(seconds);
        return;
    }
    // Written as a negation so that NaN returns at once too.
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Clock::UtcSource Clock::setUtcSource(UtcSource source) {
    return swapIn(&Sources::utc, std::move(source));
}
Clock::LocalTimeSource Clock::setLocalTimeSource(LocalTimeSource source) {
    return swapIn(&Sources::local, std::move(source));
}
Clock::MonotonicSource Clock::setMonotonicSource(MonotonicSource source) {
    return swapIn(&Sources::monotonic, std::move(source));
}
Clock::SleepFunction Clock::setSleepFunction(SleepFunction sleep) {
    return swapIn(&Sources::sleep, std::move(sleep));
}

void Clock::restoreDefaults() {
    setUtcSource({});
    setLocalTimeSource({});
    setMonotonicSource({});
    setSleepFunction({});
}

// Shifting the moment first and then using the UTC conversion keeps the machine's own zone out of
// it: utc 0 with an offset of 3600 gives 01:00 on 1 January 1970. A moment that cannot be
// converted gives the default LocalDateTime.
LocalDateTime Clock::breakDown(int64_t utc, int offsetSeconds) {
    std::time_t t = static_cast<std::time_t>(utc + offsetSeconds);
    std::tm parts{};
    if (gmtime_r(&t, &parts) == nullptr) return LocalDateTime{};
    return fromTm(parts);
}

Clock::LocalTimeSource Clock::fixedOffsetZone(int offsetSeconds) {
    return [offsetSeconds](int64_t utc) { return breakDown(utc, offsetSeconds); };
}

// Lives on the heap so the installed functions can hold a plain pointer to it. Its mutex is
// separate from the one guarding the sources.
struct ManualClock::State {
    mutable std::mutex mutex;
    int64_t utcBase = 0;
    double sinceBase = 0; // time advanced since utcBase was set
    double monotonic = 0;
    double slept = 0;
};

ManualClock::ManualClock(int64_t utcStart, int zoneOffsetSeconds) : _state(new State) {
    _state->utcBase = utcStart;
    State* s = _state;
    _prevUtc = Clock::setUtcSource([s] {
        std::lock_guard lock(s->mutex);
        // The fraction stays in sinceBase, so small steps add up: from base 100, two advances of
        // 0.6 read 100 and then 101.
        return s->utcBase + static_cast<int64_t>(std::floor(s->sinceBase));
    });
    _prevLocal = Clock::setLocalTimeSource(Clock::fixedOffsetZone(zoneOffsetSeconds));
    _prevMonotonic = Clock::setMonotonicSource([s] {
        std::lock_guard lock(s->mutex);
        return s->monotonic;
    });
    // Unlike advance, a sleep also counts towards slept.
    _prevSleep = Clock::setSleepFunction([s](double seconds) {
        if (!(seconds > 0)) return;
        std::lock_guard lock(s->mutex);
        s->slept += seconds;
        s->sinceBase += seconds;
        s->monotonic += seconds;
    });
}

// The sources go back before State is deleted, because the installed functions point into it.
// Nested clocks must be destroyed in reverse order, since each restores what it found when it was
// built.
ManualClock::~ManualClock() {
    Clock::setUtcSource(std::move(_prevUtc));
    Clock::setLocalTimeSource(std::move(_prevLocal));
    Clock::setMonotonicSource(std::move(_prevMonotonic));
    Clock::setSleepFunction(std::move(_prevSleep));
    delete _state;
}

void ManualClock::advance(double seconds) {
    if (!(seconds > 0)) return; // time never runs backwards
    std::lock_guard lock(_state->mutex);
    _state->sinceBase += seconds;
    _state->monotonic += seconds;
}

// Dropping sinceBase makes the new value exact. UTC may jump backwards this way; monotonic time is
// untouched.
void ManualClock::setUtc(int64_t utc) {
    std::lock_guard lock(_state->mutex);
    _state->utcBase = utc;
    _state->sinceBase = 0;
}

double ManualClock::monotonic() const {
    std::lock_guard lock(_state->mutex);
    return _state->monotonic;
}

double ManualClock::sleptSeconds() const {
    std::lock_guard lock(_state->mutex);
    return _state->slept;
}

} // namespace engine

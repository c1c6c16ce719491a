/*
 * Answers the time requests of kvGenerics from the engine's clock, copying local time field by
 * field into the outputs the caller passed.
 */
#include "kvlib/data/kvGenericsImpl.h"

#include "engine/core/Clock.h"

int64_t kvGenericsImpl::GetUTCTime() {
    return engine::Clock::utcSeconds();
}

void kvGenericsImpl::Sleep(float seconds) {
    engine::Clock::sleepFor(static_cast<double>(seconds));
}

void kvGenericsImpl::GetLocalDateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                      int32_t* minute, int32_t* second, int32_t* dayOfYear,
                                      std::optional<int64_t> time) {
    // One reading serves all the fields, so they cannot disagree when a minute or midnight passes
    // during the call.
    engine::LocalDateTime t = engine::Clock::localDateTime(time);
    if (year) {
        *year = t.year;
    }
    if (month) {
        *month = t.month;
    }
    if (day) {
        *day = t.day;
    }
    if (hour) {
        *hour = t.hour;
    }
    if (minute) {
        *minute = t.minute;
    }
    if (second) {
        *second = t.second;
    }
    if (dayOfYear) {
        *dayOfYear = t.dayOfYear;
    }
}

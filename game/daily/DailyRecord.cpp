/*
 * Keeps the player's daily wins in a few saved fields and answers from them whether a day is
 * solved, what the streak is and whether a result still has to be sent. RecordWin moves the record
 * forward: it asks CanRecord first, then advances LastDay and the counts. Day arithmetic is
 * widened to 64 bits, since NO_DAY is the lowest 32-bit value and a difference with it could
 * overflow.
 */
#include "game/daily/DailyRecord.h"

#include "game/daily/CalendarDate.h"

#include "kvlib/data/kvMath.h"

#include "engine/core/Log.h"

#include <algorithm>

DailyRecord::DailyRecord() {
    _AddField("LastDay", LastDay);
    _AddField("LastTime", LastTime);
    _AddField("BestTime", BestTime);
    _AddField("Streak", Streak);
    _AddField("BestStreak", BestStreak);
    _AddField("Solved", Solved);
    _AddField("LastHelped", LastHelped);
    _AddField("HelpedSolved", HelpedSolved);
    _AddField("LastMoves", LastMoves);
    _AddField("LastQueued", LastQueued);
}

void DailyRecord::Reset() {
    *this = DailyRecord();
}

int32_t DailyRecord::FirstDay() {
    static const int32_t day = static_cast<int32_t>(CalendarDate{1, 1, 1}.DayNumber());
    return day;
}

int32_t DailyRecord::LastPossibleDay() {
    static const int32_t day = static_cast<int32_t>(CalendarDate{9999, 12, 31}.DayNumber());
    return day;
}

void DailyRecord::Unserialize(Json::Value& in) {
    kvSerializable::Unserialize(in);
    if (LastDay != NO_DAY && (LastDay < FirstDay() || LastDay > LastPossibleDay())) {
        engine::log("daily record: last day %d is no date, the streak starts again",
                    static_cast<int>(LastDay));
        LastDay = NO_DAY;
        LastTime = 0;
        Streak = 0;
    }
    for (int32_t* count : {&Streak, &BestStreak, &Solved})
        *count = std::max(*count, 0);
    // Needs the loop above to run first: std::clamp is undefined when its upper bound, here
    // Solved, is below 0.
    HelpedSolved = std::clamp(HelpedSolved, 0, Solved);
}

bool DailyRecord::IsSolved(int32_t day) const {
    if (LastDay == NO_DAY || day > LastDay) return false;
    // With LastDay 100 and Streak 3, days 98 to 100 are solved and 97 is not. The floor of 1 keeps
    // LastDay itself solved when the saved streak is 0.
    return static_cast<int64_t>(LastDay) - day < std::max(Streak, 1);
}

bool DailyRecord::CanRecord(int32_t day) const {
    return day != NO_DAY && (LastDay == NO_DAY || day > LastDay);
}

int32_t DailyRecord::CurrentStreak(int32_t day) const {
    if (LastDay == NO_DAY) return 0;
    return static_cast<int64_t>(day) <= static_cast<int64_t>(LastDay) + 1 ? Streak : 0;
}

bool DailyRecord::RecordWin(int32_t day, float seconds) {
    return RecordWin(day, seconds, false);
}

bool DailyRecord::RecordWin(int32_t day, float seconds, bool helped) {
    if (!CanRecord(day)) return false;
    // Has to be worked out before LastDay is overwritten below.
    const bool follows = LastDay != NO_DAY && static_cast<int64_t>(day) == static_cast<int64_t>(LastDay) + 1;
    Streak = follows ? kvMath::Increment(Streak) : 1;
    BestStreak = std::max(BestStreak, Streak);
    LastDay = day;
    LastTime = seconds;
    // Unhelped wins before this one, so it is taken before the counts go up. At 0 the time is
    // stored outright, because std::min with the initial BestTime of 0 would stay 0.
    const int32_t timed = Solved - HelpedSolved;
    if (!helped) BestTime = timed == 0 ? seconds : std::min(BestTime, seconds);
    LastHelped = helped;
    LastMoves.clear();
    LastQueued = false;
    if (helped) HelpedSolved = kvMath::Increment(HelpedSolved);
    Solved = kvMath::Increment(Solved);
    return true;
}

bool DailyRecord::HasUnsentResult(int32_t today) const {
    if (LastDay == NO_DAY || LastHelped || LastQueued || LastMoves.empty()) return false;
    return LastDay <= today && static_cast<int64_t>(today) - LastDay <= 1;
}

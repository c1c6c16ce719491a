#pragma once

#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

// The player's daily levels, saved under "daily". Days are day numbers (0 is 1970-01-01, UTC).
// The days solved in a row end with LastDay: LastDay - Streak + 1 to LastDay are all solved.
//
// Rules: each day has its own level; a win counts only for a day after the last one solved, so a
// clock set back cannot give a second try at a day already won (nor a win for an older day); a
// day missed ends the streak, which a clock set back does not.
class DailyRecord : public kvSerializable {
  public:
    static constexpr int32_t NO_DAY = INT32_MIN;

    DailyRecord();
    DailyRecord(const DailyRecord&) = default;
    DailyRecord& operator=(const DailyRecord&) = default;

    void Reset();
    // Reads as every record does, then mends what no game wrote: a last day outside the years 1
    // to 9999 (no later win could ever count) starts the streak again, a negative count is 0.
    void Unserialize(Json::Value& in) override;

    // Whether the level of that day is won, as far as the record knows.
    bool IsSolved(int32_t day) const;
    // Whether a win on that day would be recorded.
    bool CanRecord(int32_t day) const;
    // The streak the player has on that day: alive while the last solved day is that day or the
    // one before (or, clock set back, a later one); 0 once a day has been missed.
    int32_t CurrentStreak(int32_t day) const;
    // Records a win of the day's level in that many seconds; false, changing nothing, when the
    // day cannot be recorded.
    bool RecordWin(int32_t day, float seconds);
    // The same for a win helped by a hint or the solution: it keeps the streak, carries the mark
    // LastHelped and counts in HelpedSolved, but sets no best time.
    bool RecordWin(int32_t day, float seconds, bool helped);
    // Whether LastDay's result still has to go to the boards on that day: won without help, its
    // moves kept, never queued, and recent enough for a board (that day or the one before).
    bool HasUnsentResult(int32_t today) const;

    int32_t LastDay = NO_DAY; // the latest day solved
    float LastTime = 0;       // seconds taken on it
    float BestTime = 0;       // the fastest daily win, 0 before the first
    int32_t Streak = 0;       // days solved in a row, ending with LastDay
    int32_t BestStreak = 0;
    int32_t Solved = 0;       // days solved in all
    bool LastHelped = false;  // LastDay was won with help
    int32_t HelpedSolved = 0; // of Solved, the days won with help
    // The moves that won LastDay (none when helped), and whether its result reached the queue of
    // the boards: a win saved by a run killed before that is sent at the next start.
    std::vector<std::string> LastMoves;
    bool LastQueued = false;

    // The days a record can name: 0001-01-01 and 9999-12-31.
    static int32_t FirstDay();
    static int32_t LastPossibleDay();
};

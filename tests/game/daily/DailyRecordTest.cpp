/*
 * Checks how a record of at most one counted win a day keeps streaks, times and counts, mends
 * stored values on loading, and tells whether a result is still unsent. Days are plain integers
 * handed in by the tests, so nothing depends on the real clock. Wins count only in rising day
 * order: a day at or before the last counted one is refused. States that would need very many wins
 * are set directly in the fields or loaded from JSON through kvSerializer.
 */
#include "game/daily/DailyRecord.h"

#include "kvlib/save/kvSerializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One thing the player does on a day of the device's clock.
struct Step {
    // May be lower than in the step before; the stories with a clock set back rely on that.
    int32_t day;
    bool win;       // wins that day's level (else only looks at the record)
    // Compared only when win is true, so a step that just looks leaves it false.
    bool recorded;  // the win counts
    // After a win on 101 alone or in a row, day 102 would still show the streak, but day 103 shows
    // 0 because 102 was missed.
    int32_t streak; // CurrentStreak(day) afterwards
    // After wins on 100 and 101, day 100 still reads as solved and day 95 does not, though a new
    // win on either is refused.
    bool solved;    // IsSolved(day) afterwards
};

// The steps run in order on one record, so each expectation rests on all the steps before it.
struct Story {
    const char* name;
    std::vector<Step> steps;
    // Checked once, after the last step. Wins on 100, 101 and 103 give 2, since the win on 103
    // starts again at 1.
    int32_t bestStreak;
};

TEST(DailyRecordTest, StreaksFollowTheDaysSolved) {
    const Story stories[] = {
        {"a fresh record", {{100, false, false, 0, false}}, 0},
        {"three days in a row",
         {{100, true, true, 1, true}, {101, true, true, 2, true}, {102, true, true, 3, true}},
         3},
        {"the next day keeps the streak until it is played",
         {{100, true, true, 1, true}, {101, false, false, 1, false}, {101, true, true, 2, true}},
         2},
        {"a missed day ends the streak",
         {{100, true, true, 1, true},
          {101, true, true, 2, true},
          {103, false, false, 0, false},
          {103, true, true, 1, true}},
         2},
        {"a second win of the same day counts once",
         {{100, true, true, 1, true}, {100, true, false, 1, true}, {101, true, true, 2, true}},
         2},
        {"a clock set back gives no second try at a solved day",
         {{100, true, true, 1, true},
          {101, true, true, 2, true},
          {100, true, false, 2, true},
          {101, true, false, 2, true}},
         2},
        {"a clock set back keeps the streak for when it comes back",
         {{100, true, true, 1, true},
          {101, true, true, 2, true},
          {95, false, false, 2, false},
          {95, true, false, 2, false},
          {102, true, true, 3, true}},
         3},
        {"the best streak stays after a broken one",
         {{10, true, true, 1, true},
          {11, true, true, 2, true},
          {12, true, true, 3, true},
          {20, true, true, 1, true},
          {21, true, true, 2, true}},
         3},
    };
    for (const Story& story : stories) {
        // A new record for each story keeps a streak from carrying over into the next one.
        DailyRecord record;
        size_t index = 0;
        for (const Step& step : story.steps) {
            // The index moves on here, once per step, so the messages of all three checks name the
            // same step.
            const std::string where = std::string(story.name) + ", step " + std::to_string(index++);
            if (step.win) {
                // The win has to come before the two looks below, which expect the state after it.
                EXPECT_EQ(record.RecordWin(step.day, 30), step.recorded) << where;
            }
            EXPECT_EQ(record.CurrentStreak(step.day), step.streak) << where;
            EXPECT_EQ(record.IsSolved(step.day), step.solved) << where;
        }
        EXPECT_EQ(record.BestStreak, story.bestStreak) << story.name;
    }
}

TEST(DailyRecordTest, TimesOfTheLastAndTheFastestWin) {
    DailyRecord record;
    // The times go 80.5, 35.25, 50: the last time follows each counted win, while the best time
    // only falls and so stays at 35.25.
    record.RecordWin(7, 80.5f);
    record.RecordWin(8, 35.25f);
    record.RecordWin(9, 50);
    EXPECT_FLOAT_EQ(record.LastTime, 50);
    EXPECT_FLOAT_EQ(record.BestTime, 35.25f);
    EXPECT_EQ(record.Solved, 3);
    // A refused win changes no time.
    EXPECT_FALSE(record.RecordWin(9, 1));
    // The refused time of 1 is below 35.25, so it would show here if the time were taken before
    // the day is checked.
    EXPECT_FLOAT_EQ(record.BestTime, 35.25f);
    EXPECT_EQ(record.Solved, 3);
}

// Counters at their largest value stay there after one more win instead of wrapping to negative.
TEST(DailyRecordTest, CountsStopAtTheirLargestValue) {
    // The two counters stop independently, so the last two rows hold one at the top while the
    // other still grows by one.
    const struct {
        const char* name;
        int32_t streak, solved;
        int32_t streakAfter, solvedAfter;
    } cases[] = {
        {"both at the top", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {"one below", INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX},
        {"the streak alone", INT32_MAX, 5, INT32_MAX, 6},
        {"the days solved alone", 5, INT32_MAX, 6, INT32_MAX},
    };
    for (const auto& c : cases) {
        DailyRecord record;
        // The day just before the win below, so the win continues the streak. After a gap the
        // streak would go back to 1 and never meet its limit.
        record.LastDay = 20000;
        record.Streak = c.streak;
        // Level with the streak, so the best streak has to move with it: from INT32_MAX - 1 to
        // INT32_MAX in the second case.
        record.BestStreak = c.streak;
        record.Solved = c.solved;
        // Must succeed for the checks below to mean anything: a refused win would also leave
        // counters at INT32_MAX unchanged.
        ASSERT_TRUE(record.RecordWin(20001, 30)) << c.name;
        EXPECT_EQ(record.Streak, c.streakAfter) << c.name;
        EXPECT_EQ(record.BestStreak, c.streakAfter) << c.name;
        EXPECT_EQ(record.Solved, c.solvedAfter) << c.name;
        EXPECT_EQ(record.CurrentStreak(20001), c.streakAfter) << c.name;
    }
}

// A last day that no date names would refuse every later win: such a record starts its streak
// again and keeps its other counts; a negative count reads as 0.
TEST(DailyRecordTest, ALastDayBeyondTheCalendarStartsTheStreakAgain) {
    // Both ends of the calendar are tried on the last valid day and one day beyond it, so a limit
    // that is off by one fails.
    const struct {
        int32_t lastDay;
        bool mended;
    } cases[] = {
        {DailyRecord::LastPossibleDay(), false}, // 9999-12-31
        {DailyRecord::LastPossibleDay() + 1, true},
        {INT32_MAX, true},
        {DailyRecord::FirstDay(), false}, // 0001-01-01
        {DailyRecord::FirstDay() - 1, true},
        {INT32_MIN + 1, true},
        {20000, false},
    };
    // Pins the limit as a number of days counted from 1970-01-01; the table above uses the
    // function itself and could not notice a shift.
    EXPECT_EQ(DailyRecord::LastPossibleDay(), 2932896);
    for (const auto& c : cases) {
        const std::string json =
            "{\"LastDay\":" + std::to_string(c.lastDay) +
            ",\"LastTime\":20,\"BestTime\":15,\"Streak\":4,\"BestStreak\":6,\"Solved\":9}";
        DailyRecord record;
        ASSERT_TRUE(kvSerializer::Unserialize(json, record)) << c.lastDay;
        // A mended record must look as if no day was ever won, since later wins are compared with
        // this day.
        EXPECT_EQ(record.LastDay, c.mended ? DailyRecord::NO_DAY : c.lastDay) << c.lastDay;
        EXPECT_EQ(record.Streak, c.mended ? 0 : 4) << c.lastDay;
        EXPECT_EQ(record.BestStreak, 6) << c.lastDay;
        EXPECT_EQ(record.Solved, 9) << c.lastDay;
        EXPECT_EQ(record.BestTime, 15) << c.lastDay;
        // Today's win counts (as it would for any day after a real last day).
        if (c.mended) {
            // With INT32_MAX kept as the last day, 20000 would be refused as an earlier day. Cases
            // that are not mended are left out because 20000 is not after the last day in all of
            // them.
            EXPECT_TRUE(record.RecordWin(20000, 30)) << c.lastDay;
        }
    }
    DailyRecord negative;
    // INT32_MIN is included because it has no positive counterpart in 32 bits; a mend that flips
    // the sign would not give 0.
    ASSERT_TRUE(kvSerializer::Unserialize(
        R"({"LastDay":20000,"Streak":-2147483648,"BestStreak":-1,"Solved":-7})", negative));
    EXPECT_EQ(negative.Streak, 0);
    EXPECT_EQ(negative.BestStreak, 0);
    EXPECT_EQ(negative.Solved, 0);
}

TEST(DailyRecordTest, SurvivesSerialisationAndResets) {
    DailyRecord record;
    record.RecordWin(20000, 12.5f);
    record.RecordWin(20001, 20);
    const std::string json = kvSerializer::Serialize(record);
    DailyRecord copy;
    kvSerializer::Unserialize(json, copy);
    // Comparing the text covers every serialised field at once.
    EXPECT_EQ(kvSerializer::Serialize(copy), json);
    // 20002 is the day after the last win, so the loaded streak of 2 still stands.
    EXPECT_EQ(copy.CurrentStreak(20002), 2);

    copy.Reset();
    EXPECT_EQ(copy.LastDay, DailyRecord::NO_DAY);
    EXPECT_EQ(copy.BestStreak, 0);
    // Before the reset 20001 was the last won day and would have been refused.
    EXPECT_TRUE(copy.CanRecord(20001));
    // The copy's field table still points at its own members after a reset.
    copy.RecordWin(5, 9);
    // Day 5 can be recorded only because the reset cleared the last day of 20001.
    EXPECT_NE(kvSerializer::Serialize(copy).find("\"LastDay\":5"), std::string::npos);
}

} // namespace

TEST(DailyRecordTest, AHelpedWinKeepsTheStreakWithItsMarkButNoBestTime) {
    DailyRecord record;
    ASSERT_TRUE(record.RecordWin(10, 60));
    // The third argument marks the win as helped. It counts for the streak and the days solved,
    // and its time of 20 becomes the last time but not the best.
    ASSERT_TRUE(record.RecordWin(11, 20, true));
    EXPECT_EQ(record.Streak, 2);
    EXPECT_TRUE(record.LastHelped);
    EXPECT_EQ(record.HelpedSolved, 1);
    EXPECT_EQ(record.Solved, 2);
    EXPECT_EQ(record.BestTime, 60.0f);
    EXPECT_EQ(record.LastTime, 20.0f);
    ASSERT_TRUE(record.RecordWin(12, 40));
    // The mark belongs to the last win only, so an unhelped win clears it.
    EXPECT_FALSE(record.LastHelped);
    EXPECT_EQ(record.BestTime, 40.0f);
    // A first timed win after only helped ones sets the best time.
    DailyRecord helpedFirst;
    ASSERT_TRUE(helpedFirst.RecordWin(5, 10, true));
    // Here 0 stands for no best time yet. A plain "is it faster" test against 0 would never let
    // the 30 below in.
    EXPECT_EQ(helpedFirst.BestTime, 0.0f);
    ASSERT_TRUE(helpedFirst.RecordWin(6, 30));
    EXPECT_EQ(helpedFirst.BestTime, 30.0f);
}

TEST(DailyRecordTest, AWinSavedButNeverQueuedIsSentOnItsDayAndTheNextOnly) {
    struct Case {
        const char* name;
        bool helped;
        bool moves;
        bool queued;
        int32_t today;
        bool unsent;
    };
    // Each row changes one input of the first row, so a failure points at the condition that
    // broke.
    const Case cases[] = {
        {"the same day", false, true, false, 100, true},
        {"the day after", false, true, false, 101, true},
        {"two days after: no board takes it", false, true, false, 102, false},
        {"a clock set back", false, true, false, 99, false},
        {"already queued", false, true, true, 100, false},
        {"helped: stays off the boards", true, true, false, 100, false},
        {"no moves kept (an older save)", false, false, false, 100, false},
    };
    for (const Case& c : cases) {
        DailyRecord record;
        ASSERT_TRUE(record.RecordWin(100, 30, c.helped));
        // Set after RecordWin, because a counted win clears the moves and the queued mark.
        if (c.moves) record.LastMoves = {"ins 0 C", "swp 2"};
        record.LastQueued = c.queued;
        EXPECT_EQ(record.HasUnsentResult(c.today), c.unsent) << c.name;
    }
    EXPECT_FALSE(DailyRecord().HasUnsentResult(100)) << "nothing won";

    // The next win starts with neither the moves nor the mark of the one before.
    DailyRecord record;
    ASSERT_TRUE(record.RecordWin(100, 30));
    record.LastMoves = {"ins 0 C"};
    record.LastQueued = true;
    ASSERT_TRUE(record.RecordWin(101, 20));
    EXPECT_TRUE(record.LastMoves.empty());
    EXPECT_FALSE(record.LastQueued);
    // Both survive a save.
    record.LastMoves = {"sub 1 G"};
    DailyRecord copy;
    std::string json = kvSerializer::Serialize(record);
    kvSerializer::Unserialize(json, copy);
    EXPECT_EQ(copy.LastMoves, record.LastMoves);
}

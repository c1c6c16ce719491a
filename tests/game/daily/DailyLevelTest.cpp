/*
 * Verifies that a calendar date alone yields one puzzle: a left strand, a right strand, a budget
 * of mutations and a solution that turns left into right. Levels are made for a spread of days and
 * checked again with the solver, the solution counter and the level analysis, so the generator's
 * own figures are not taken on trust. Further tests cover the conversion to an ordinary level
 * definition and the rise in difficulty from Monday to Sunday. Much of this is exhaustive search,
 * so adding dates makes the tests slower.
 */
#include "game/daily/DailyLevel.h"

#include "game/puzzle/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace {

// Days spread over past and future years, leap days and year ends included.
std::vector<CalendarDate> SomeDays() {
    std::vector<CalendarDate> days;
    for (const char* text :
         {"2024-02-29", "2025-12-31", "2026-01-01", "2026-12-26", "2030-06-15", "1999-07-04"})
        days.push_back(*CalendarDate::Parse(text));
    // Day 20400 is 2025-11-08 and 20419 is 2025-11-27. None of them repeats a day named above; a
    // repeat would break the test that counts distinct levels.
    for (int64_t day = 20400; day < 20420; ++day)
        days.push_back(CalendarDate::FromDayNumber(day));
    return days;
}

TEST(DailyLevelTest, EachDayIsProvedWithTheCountsOfAShortestSolution) {
    for (const CalendarDate& date : SomeDays()) {
        const DailyLevel level = DailyLevel::Make(date);
        const std::string where = date.Format();
        for (const DNA* strand : {&level.left, &level.right}) {
            EXPECT_GE(strand->size(), static_cast<size_t>(DailyLevel::MIN_LETTERS)) << where;
            EXPECT_LE(strand->size(), static_cast<size_t>(DailyLevel::MAX_LETTERS)) << where;
        }
        // Each insertion makes the strand one line longer, so the start plus all allowed
        // insertions must still fit, in whatever order the player uses them.
        EXPECT_LE(level.left.size() + static_cast<size_t>(level.budget[Mutation::INS]), LevelDef::MAX_LINES)
            << where;

        // The solution shown plays out, uses the counts exactly, and nothing shorter exists.
        DNA played = level.left;
        ASSERT_TRUE(levels::ApplyMoves(played, level.solution)) << where;
        EXPECT_EQ(played, level.right) << where;
        EXPECT_EQ(levels::CountMoves(level.solution), level.budget) << where;
        // The solver searches again under the same budget; an equal number of moves shows that the
        // stored solution is a shortest one.
        const levels::SolveResult again = levels::Solver::Solve(level.left, level.right, level.budget);
        ASSERT_EQ(again.status, levels::SolveStatus::SOLVED) << where;
        EXPECT_EQ(again.moves.size(), level.solution.size()) << where;
        const int32_t moves = static_cast<int32_t>(level.solution.size());
        EXPECT_GE(moves, DailyLevel::MIN_MOVES) << where;
        EXPECT_LE(moves, DailyLevel::MAX_MOVES) << where;
        // Taking any count away leaves no solution at all: none is spare.
        for (int32_t k = 0; k < MUTATION_COUNT; ++k) {
            // Lowers one kind at a time on a fresh copy. Kinds with a count of 0 are skipped, as
            // there is nothing to take away.
            levels::Budget less = level.budget;
            if (less.counts[static_cast<size_t>(k)] == 0) continue;
            --less.counts[static_cast<size_t>(k)];
            EXPECT_EQ(levels::Solver::Solve(level.left, level.right, less).status,
                      levels::SolveStatus::UNSOLVABLE)
                << where << " without one " << MutationShortId(static_cast<Mutation>(k));
        }
        EXPECT_GE(level.metrics.score, DailyLevel::MIN_SCORE) << where;
        EXPECT_LE(level.metrics.score, DailyLevel::MAX_SCORE) << where;
        // The score is exact: its solutions were all counted, as a count without limit finds.
        EXPECT_TRUE(level.metrics.counted) << where;
        EXPECT_FALSE(level.metrics.manySolutions) << where;
        // Counts again with a ceiling of a million. The result can be compared only if the count
        // ran to its end, which is why completeness is asserted first.
        const levels::SolutionCount all =
            levels::Solver::CountSolutions(level.left, level.right, level.budget, moves, 1000000);
        ASSERT_TRUE(all.complete) << where;
        EXPECT_EQ(level.metrics.solutions, all.solutions) << where;
        const levels::LevelMetrics analysed = levels::AnalyzeLevel(level.left, level.right, level.budget);
        EXPECT_EQ(analysed.greedyWins, level.metrics.greedyWins) << where;
        // With many solutions the analysis does not have the exact count, so its score need not
        // equal the level's.
        if (!analysed.manySolutions) {
            EXPECT_EQ(analysed.score, level.metrics.score) << where;
        }
    }
}

// Making the level twice must give the same result in each part. The strands joined by ">" act as
// a key, and the set drops duplicates, so fewer keys than days means that two days share a puzzle.
TEST(DailyLevelTest, TheDateAloneDecidesTheLevel) {
    std::set<std::string> seen;
    for (const CalendarDate& date : SomeDays()) {
        const DailyLevel a = DailyLevel::Make(date), b = DailyLevel::Make(date);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(a.budget, b.budget);
        EXPECT_EQ(a.solution, b.solution);
        seen.insert(DNAToString(a.left) + ">" + DNAToString(a.right));
    }
    EXPECT_EQ(seen.size(), SomeDays().size()) << "two days share a level";
}

TEST(DailyLevelTest, PlaysAsALevelOfTheFile) {
    // One fixed date keeps the expected values below constant.
    const DailyLevel level = DailyLevel::Make(*CalendarDate::Parse("2026-12-26"));
    const LevelDef def = level.ToLevelDef();
    EXPECT_EQ(def.left, level.left);
    EXPECT_EQ(def.right, level.right);
    for (int32_t k = 0; k < MUTATION_COUNT; ++k)
        EXPECT_EQ(def.Allowed(static_cast<Mutation>(k)), level.budget.counts[static_cast<size_t>(k)]);
    EXPECT_EQ(def.id, DailyLevel::ID);
    EXPECT_EQ(def.number, 26u);
    // The label has to come from the same score that the generator stored.
    EXPECT_EQ(def.diff.value, levels::DifficultyOfScore(level.metrics.score));
    EXPECT_GE(def.diff.value, 3) << "the later packs' labels: hard and up";
}

} // namespace

// The week climbs: each weekday's band lies above the day before's, and for a year of dates every
// day's level keeps to its weekday's band of scores and moves.
TEST(DailyLevelTest, TheWeekdayBandsHoldForAYearOfDates) {
    // A band's upper end is exclusive, as the check on the scores below shows, so one day's
    // minimum may equal the maximum of the day before. The least number of moves may stay level
    // but not fall.
    for (size_t d = 1; d < 7; ++d) {
        EXPECT_GE(DailyLevel::WEEKDAY_BANDS[d].min, DailyLevel::WEEKDAY_BANDS[d - 1].max) << d;
        EXPECT_GE(DailyLevel::WEEKDAY_BANDS[d].minMoves, DailyLevel::WEEKDAY_BANDS[d - 1].minMoves) << d;
    }
    // 2026-12-28 is a Monday; a year on from it.
    const CalendarDate monday{2026, 12, 28};
    EXPECT_EQ(monday.Weekday(), 0);
    EXPECT_EQ(CalendarDate({1970, 1, 1}).Weekday(), 3) << "a Thursday";
    // 1969-12-28 is day -4. Day 0 is weekday 3, so the sum is -1, which has to wrap round to 6 and
    // not stay negative.
    EXPECT_EQ(CalendarDate({1969, 12, 28}).Weekday(), 6) << "a Sunday before day 0";
    double lowest[7], highest[7];
    // The starting values lie far outside the range of scores, so the first level of each weekday
    // replaces them.
    std::fill(std::begin(lowest), std::end(lowest), 1e9);
    std::fill(std::begin(highest), std::end(highest), -1e9);
    // 365 days are 52 weeks and one day, so each weekday comes up at least 52 times.
    for (int64_t day = monday.DayNumber(); day < monday.DayNumber() + 365; ++day) {
        const CalendarDate date = CalendarDate::FromDayNumber(day);
        // Counted from the known Monday and not taken from Weekday(), which is compared with it.
        // It also serves as the index into the bands and the two arrays.
        const int32_t weekday = static_cast<int32_t>((day - monday.DayNumber()) % 7);
        ASSERT_EQ(date.Weekday(), weekday) << date.Format();
        const DailyLevel level = DailyLevel::Make(date);
        const DailyLevel::ScoreBand& band = DailyLevel::WEEKDAY_BANDS[weekday];
        EXPECT_GE(level.metrics.score, band.min) << date.Format();
        EXPECT_LT(level.metrics.score, band.max) << date.Format();
        const int32_t moves = static_cast<int32_t>(level.solution.size());
        EXPECT_GE(moves, band.minMoves) << date.Format();
        EXPECT_LE(moves, band.maxMoves) << date.Format();
        lowest[weekday] = std::min(lowest[weekday], level.metrics.score);
        highest[weekday] = std::max(highest[weekday], level.metrics.score);
    }
    // Compares the scores actually reached: the easiest level of a weekday must be above the
    // hardest of the day before. Going through neighbours is enough, as the order carries over to
    // all earlier days.
    for (size_t d = 1; d < 7; ++d)
        EXPECT_GT(lowest[d], highest[d - 1]) << "every day of the week is harder than every day before it";
}

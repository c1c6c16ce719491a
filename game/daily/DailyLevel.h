#pragma once

#include "game/daily/CalendarDate.h"

#include "game/puzzle/LevelAnalysis.h"
#include "game/puzzle/LevelDef.h"
#include "game/puzzle/Move.h"

#include <cstdint>
#include <string>
#include <vector>

// The scores a day's level keeps to, from min (included) to max (excluded), and the moves of its
// shortest way.
struct DailyBand {
    double min;
    double max;
    int32_t minMoves;
    int32_t maxMoves;
};

// The level of one calendar day, the same on every device: made by the level generator from the
// date alone and proved by the solver. Its counts are exactly those of a shortest solution, so
// there is no mutation to spare.
struct DailyLevel {
    // Strand lengths and the number of moves of a shortest solution.
    static constexpr int32_t MIN_LETTERS = 8;
    static constexpr int32_t MAX_LETTERS = 14;
    static constexpr int32_t MIN_MOVES = 4;
    static constexpr int32_t MAX_MOVES = 8;
    // The scores of the later packs' levels (see the level analysis).
    static constexpr double MIN_SCORE = 5.0;
    static constexpr double MAX_SCORE = 16.0;
    // The level id and pack name under which the game plays it.
    static constexpr const char* ID = "daily";

    CalendarDate date;
    DNA left;
    DNA right;
    levels::Budget budget;
    std::vector<levels::Move> solution; // one shortest solution
    levels::LevelMetrics metrics;
    int32_t attempts = 0; // candidates drawn before this one fitted

    using ScoreBand = DailyBand;
    // The week climbs: Monday's band is the lowest, Sunday's the highest, all within the scores
    // of the later packs; by weekday, 0 Monday to 6 Sunday.
    static constexpr DailyBand WEEKDAY_BANDS[7] = {{5.0, 8.5, 4, 4},   {8.5, 10.0, 4, 4},  {10.0, 11.0, 5, 5},
                                                   {11.0, 12.0, 6, 6}, {13.0, 14.0, 6, 6}, {14.0, 15.0, 7, 7},
                                                   {15.0, 16.0, 8, 8}};
    static ScoreBand BandOf(const CalendarDate& date);

    // Never fails: candidates are drawn until one fits the day's band.
    static DailyLevel Make(const CalendarDate& date);
    // The same with another band, for measurements.
    static DailyLevel MakeInBand(const CalendarDate& date, const ScoreBand& band);

    // As a level of the levels file: id "daily", numbered by the day of the month, labelled with the
    // band of its score.
    LevelDef ToLevelDef() const;
};

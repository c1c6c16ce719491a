#pragma once

#include "game/daily/CalendarDate.h"

#include "game/puzzle/LevelAnalysis.h"
#include "game/puzzle/LevelDef.h"
#include "game/puzzle/Move.h"

#include <cstdint>
#include <string>
#include <vector>

// The level of one calendar day, the same on every device: made by the level generator from the
// date alone and proved by the solver. Its counts are exactly those of a shortest solution, so
// there is no mutation to spare.
struct DailyLevel {
    // Strand lengths and the number of moves of a shortest solution.
    static constexpr int32_t MIN_LETTERS = 8;
    static constexpr int32_t MAX_LETTERS = 14;
    static constexpr int32_t MIN_MOVES = 6;
    static constexpr int32_t MAX_MOVES = 8;
    // The scores of the later packs' levels (see the level analysis).
    static constexpr double MIN_SCORE = 10.0;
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

    // Never fails: candidates are drawn until one fits.
    static DailyLevel Make(const CalendarDate& date);

    // As a level of the levels file: id "daily", numbered by the day of the month, labelled with the
    // band of its score.
    LevelDef ToLevelDef() const;
};

#pragma once

#include "game/daily/DailyLevel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The check of a daily solution sent by a client: the moves replayed from the day's start strand
// under the game's own move rules and counts, ending on the target.
struct DailyVerdict {
    enum class Fault { NONE, SYNTAX, ILLEGAL, UNSOLVED, TOO_FAST, TOO_SLOW };
    Fault fault = Fault::NONE;
    int32_t moveIndex = -1; // the first bad move, or the move count when the end is wrong
    std::string message;
};

struct DailyCheck {
    // A person needs this long a move at least; a day's level is not played longer than a day.
    static constexpr int64_t MIN_MS_PER_MOVE = 400;
    static constexpr int64_t MAX_MS = 24 * 60 * 60 * 1000;
    static constexpr size_t MAX_MOVES = 64;

    static DailyVerdict Check(const DailyLevel& level, const std::vector<std::string>& moves, int64_t timeMs);
};

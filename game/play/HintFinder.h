#pragma once

#include "game/puzzle/Move.h"

#include "game/puzzle/ACTG.h"

#include <cstdint>
#include <vector>

// The next move of a shortest way from the player's strand to the target within the counts left.
struct Hint {
    enum class Kind {
        MOVE,     // move is the first of a shortest way on
        SOLVED,   // the strands are already equal
        DEAD_END, // proven: the counts left cannot reach the target any more
        UNKNOWN,  // the search ran out of its allowance: nothing is proved
    };
    Kind kind = Kind::UNKNOWN;
    levels::Move move;
    // Moves of that shortest way, this one included; 0 unless kind is MOVE.
    int32_t movesLeft = 0;
};

struct HintFinder {
    // States the search may enter: a hint is asked for between two taps and must answer at once.
    static constexpr uint64_t MAX_NODES = 400000;

    static Hint Find(const DNA& strand, const DNA& target, const levels::Budget& left);
    // The whole shortest way, for the solution's replay; empty when there is none or it is unknown.
    static std::vector<levels::Move> ShortestWay(const DNA& strand, const DNA& target,
                                                 const levels::Budget& left);
};

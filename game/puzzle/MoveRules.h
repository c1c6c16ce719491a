#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Move.h"
#include "game/puzzle/Mutation.h"

#include <cstdint>
#include <optional>
#include <string>

namespace levels {

// The rules of a move, the same for the play screen and for the server that checks a daily
// solution: a kind with none left, a position outside the strand, a letter that is not one of the
// four and a substitution by the letter already there are refused.
enum class MoveFault {
    NONE,
    SPENT,    // no move of that kind left
    POSITION, // outside the strand (or the strand too short for the kind)
    LETTER,   // not one of the four letters, or a substitution that changes nothing
};

// The highest position the kind takes on a strand of that length; -1 when the strand is too short
// for it (a deletion or substitution on an empty strand, an inversion of fewer than two letters).
int32_t MaxPosition(Mutation kind, size_t length);

// Whether the move may be played on the strand with `remaining` moves of each kind left.
MoveFault CheckMove(const DNA& strand, const Move& move, const Budget& remaining);

// Reads a move as FormatMove writes it ("ins 0 C", "del 4", "sub 2 G", "inv 4"); nullopt for
// anything else, extra spaces and text included.
std::optional<Move> ParseMove(const std::string& text);

} // namespace levels

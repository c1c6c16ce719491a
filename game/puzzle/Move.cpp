/*
 * Formats, replays and tallies move lists; replaying checks each move before making it, while
 * tallying needs no strand.
 */
#include "game/puzzle/Move.h"

#include "game/puzzle/MoveRules.h"

namespace levels {

std::string FormatMove(const Move& move) {
    std::string text = MutationShortId(move.kind) + " " + std::to_string(move.pos);
    if (move.kind == Mutation::INS || move.kind == Mutation::SUB) text += " " + ACTGToChar(move.letter);
    return text;
}

bool ApplyMoves(DNA& dna, const std::vector<Move>& moves) {
    for (const Move& move : moves) {
        const int32_t letter = static_cast<int32_t>(move.letter);
        // The size is read afresh for each move, as earlier insertions and deletions shift the
        // limit. The comparison is signed and 64 bits wide, so a negative limit would refuse every
        // position.
        if (static_cast<int64_t>(move.pos) > MaxPosition(move.kind, dna.size()) || letter < 0 ||
            letter >= ACTG_COUNT)
            return false;
        Mutate(dna, move.kind, move.pos, move.letter);
    }
    return true;
}

Budget CountMoves(const std::vector<Move>& moves) {
    Budget used;
    for (const Move& move : moves)
        ++used[move.kind];
    return used;
}

} // namespace levels

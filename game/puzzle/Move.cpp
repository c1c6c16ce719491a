#include "game/puzzle/Move.h"

namespace levels {

std::string FormatMove(const Move& move) {
    std::string text = MutationShortId(move.kind) + " " + std::to_string(move.pos);
    if (move.kind == Mutation::INS || move.kind == Mutation::SUB) text += " " + ACTGToChar(move.letter);
    return text;
}

bool ApplyMoves(DNA& dna, const std::vector<Move>& moves) {
    for (const Move& move : moves) {
        const size_t n = dna.size();
        bool valid = false;
        switch (move.kind) {
        case Mutation::INS:
            valid = move.pos <= n;
            break;
        case Mutation::DEL:
        case Mutation::SUB:
            valid = move.pos < n;
            break;
        case Mutation::INV:
            valid = move.pos + 1 < n;
            break;
        }
        const int32_t letter = static_cast<int32_t>(move.letter);
        if (!valid || letter < 0 || letter >= ACTG_COUNT) return false;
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

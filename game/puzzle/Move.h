#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Mutation.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace levels {

// The allowed count of each mutation kind, indexed by Mutation value.
struct Budget {
    std::array<int32_t, MUTATION_COUNT> counts{};

    static Budget Of(int32_t ins, int32_t del, int32_t sub, int32_t inv) { return {{ins, del, sub, inv}}; }
    int32_t& operator[](Mutation kind) { return counts[static_cast<size_t>(kind)]; }
    int32_t operator[](Mutation kind) const { return counts[static_cast<size_t>(kind)]; }
    int32_t Total() const { return counts[0] + counts[1] + counts[2] + counts[3]; }
    bool operator==(const Budget&) const = default;
};

// One mutation with its position as Mutate takes it; the letter matters for insertion and
// substitution only.
struct Move {
    Mutation kind = Mutation::INS;
    uint32_t pos = 0;
    ACTG letter = ACTG::T;

    bool operator==(const Move&) const = default;
};

// "ins POS LETTER", "del POS", "sub POS LETTER" or "inv POS".
std::string FormatMove(const Move& move);

// Applies the moves in order; false (strand left partly changed) when a position is out of range.
bool ApplyMoves(DNA& dna, const std::vector<Move>& moves);

// The count of each kind among the moves.
Budget CountMoves(const std::vector<Move>& moves);

} // namespace levels

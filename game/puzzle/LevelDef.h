#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Difficulty.h"
#include "game/puzzle/Mutation.h"

#include <cstdint>
#include <map>
#include <string>

// One level: the strand the player mutates (left), the target (right) and the allowed count of each
// mutation kind. Loading sets every field; the defaults serve levels built in code.
struct LevelDef {
    // Strand-length bound for level design: the play screen shows at most this many rows.
    static constexpr uint32_t MAX_LINES = 16;

    DNA left;
    DNA right;
    std::map<Mutation, int32_t> muts{
        {Mutation::INS, 40}, {Mutation::DEL, 2}, {Mutation::SUB, 1}, {Mutation::INV, 2}};
    Difficulty diff;
    uint32_t number = 0;
    std::string id;

    // The allowed count of a kind; 0 for a kind the map lacks.
    int32_t Allowed(Mutation mutation) const;
};

#pragma once

#include "game/puzzle/Move.h"

#include <array>

namespace levels {

// The four tutorial levels open pack 0, in this order; each teaches one move, and the tutorial
// lets the player make exactly that move.
struct TutorialLevel {
    const char* id;
    Move move;
};

inline constexpr std::array<TutorialLevel, 4> TUTORIAL_LEVELS = {{
    {"tuto_ins", {Mutation::INS, 2, ACTG::C}},
    {"tuto_del", {Mutation::DEL, 2, ACTG::T}},
    {"tuto_sub", {Mutation::SUB, 2, ACTG::A}},
    {"tuto_inv", {Mutation::INV, 3, ACTG::T}},
}};

} // namespace levels

#pragma once

#include "game/puzzle/ACTG.h"

#include <cstdint>
#include <string>

// The four mutation kinds, in the order of the mutation buttons.
enum class Mutation : int32_t {
    INS = 0, // insertion
    DEL = 1, // deletion
    SUB = 2, // substitution
    INV = 3, // inversion of two neighbouring letters
};

inline constexpr int32_t MUTATION_COUNT = 4;

// "ins", "del", "sub", "inv": key in the levels file, stem of the button sprites and animations.
// An empty text for a value outside the four kinds.
std::string MutationShortId(Mutation mutation);

// "insertion", "deletion", "substitution", "inversion": the text id of the kind's on-screen name.
std::string MutationLocId(Mutation mutation);

// Applies one mutation in place. Positions are not checked; callers keep them in range:
//   insertion    0..n      the letter is inserted before index pos (pos == n appends)
//   deletion     0..n-1    the letter at pos is removed
//   substitution 0..n-1    the letter at pos becomes the given letter
//   inversion    0..n-2    the letters at pos and pos + 1 exchange places
// The letter is used by insertion and substitution only. An unknown kind leaves the strand unchanged.
void Mutate(DNA& dna, Mutation mutation, uint32_t pos, ACTG letter);

// True for the kinds that act on a pair of neighbouring rows (insertion into a gap, inversion of two
// letters); the strand view draws their selection across two rows.
bool TwoRowsMutation(Mutation mutation);

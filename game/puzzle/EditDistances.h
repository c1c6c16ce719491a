#pragma once

#include "game/puzzle/ACTG.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Edit distances between short strands, on raw letter arrays so the solver can call them on its
// working buffers. Letters are ACTG values 0..3.
namespace levels {

// Strands stay short, so every table fits on the stack; longer input gives -1.
inline constexpr size_t MAX_LETTERS = 64;

// Fewest insertions, deletions and substitutions.
int32_t Levenshtein(const uint8_t* a, size_t m, const uint8_t* b, size_t n);

// Fewest insertions, deletions, substitutions and swaps of neighbours, with no restriction on
// editing between or around swapped letters (CA -> AGC is 2). This is the true distance under the
// four mutations, so it is a lower bound on any mutation sequence.
int32_t DamerauLevenshtein(const uint8_t* a, size_t m, const uint8_t* b, size_t n);

// The cheapest edit sequence where insertions and deletions cost 1 and substitutions and swaps the
// given costs; needs 2 x swapCost >= 2 to be exact. (1, 1) is DamerauLevenshtein; (2, 1) bounds
// insertions + deletions + 2 x substitutions + inversions.
int32_t SwapEditDistance(const uint8_t* a, size_t m, const uint8_t* b, size_t n, int32_t subCost,
                         int32_t swapCost);

// The optimal-string-alignment variant: a swapped pair is never edited again (CA -> AGC is 3). Not a
// lower bound; level analysis uses it to spot levels whose best order is not the obvious one.
int32_t OptimalStringAlignment(const uint8_t* a, size_t m, const uint8_t* b, size_t n);

// Length of the longest common subsequence.
int32_t LongestCommonSubsequence(const uint8_t* a, size_t m, const uint8_t* b, size_t n);

// Fewest swaps of neighbours that turn a into b, or -1 when they are not anagrams.
int32_t SwapDistance(const uint8_t* a, size_t m, const uint8_t* b, size_t n);

// Which letters of a stay where b has them: those an alignment of fewest insertions, deletions
// and substitutions keeps unchanged (among the cheapest alignments, the one that keeps the most, the
// earliest on a tie). Empty for strands past MAX_LETTERS.
std::vector<bool> KeptLetters(const DNA& a, const DNA& b);

// Where a still differs from b, along that same alignment: each letter of a that it changes or
// removes, and how many letters of b it puts in before each letter of a (the last entry: after
// a's end). Both empty for strands past MAX_LETTERS.
struct StrandDifferences {
    std::vector<bool> changed;
    std::vector<int32_t> missing;
};
StrandDifferences DifferencesOf(const DNA& a, const DNA& b);

// Convenience overloads on strands.
int32_t Levenshtein(const DNA& a, const DNA& b);
int32_t DamerauLevenshtein(const DNA& a, const DNA& b);
int32_t OptimalStringAlignment(const DNA& a, const DNA& b);
int32_t LongestCommonSubsequence(const DNA& a, const DNA& b);
int32_t SwapDistance(const DNA& a, const DNA& b);

} // namespace levels

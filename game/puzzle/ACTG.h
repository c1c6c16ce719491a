#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A nucleotide letter. The numeric order (T, C, A, G) is the order of the letter buttons, of the colour
// table and of the values stored in strands, so it must not change.
enum class ACTG : int32_t {
    T = 0,
    C = 1,
    A = 2,
    G = 3,
};

// Number of letters; values 0 to ACTG_COUNT - 1 are the valid ones.
inline constexpr int32_t ACTG_COUNT = 4;

// A strand: index 0 is the first letter.
using DNA = std::vector<ACTG>;

// "A", "C", "G" and "T" become letters; any other character is skipped and logged.
DNA StringToDNA(std::string text);

// "T", "C", "A" or "G"; an empty text for a value outside the four letters.
std::string ACTGToChar(ACTG letter);

// The strand written with ACTGToChar, letter after letter.
std::string DNAToString(const DNA& dna);

/*
 * Converts strands to and from text, letter by letter, using the same four capitals both ways.
 */
#include "game/puzzle/ACTG.h"

#include "engine/core/Log.h"

DNA StringToDNA(std::string text) {
    DNA dna;
    dna.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case 'A':
            dna.push_back(ACTG::A);
            break;
        case 'C':
            dna.push_back(ACTG::C);
            break;
        case 'G':
            dna.push_back(ACTG::G);
            break;
        case 'T':
            dna.push_back(ACTG::T);
            break;
        default:
            // Nothing is pushed for this character, so "AXG" gives a strand of two letters with G
            // at index 1.
            engine::log("invalid character! %c", c);
            break;
        }
    }
    return dna;
}

std::string ACTGToChar(ACTG letter) {
    switch (letter) {
    case ACTG::T:
        return "T";
    case ACTG::C:
        return "C";
    case ACTG::A:
        return "A";
    case ACTG::G:
        return "G";
    }
    // Reached by a value outside the enum's four; DNAToString then adds nothing for it.
    return "";
}

std::string DNAToString(const DNA& dna) {
    std::string text;
    text.reserve(dna.size());
    for (ACTG letter : dna)
        text += ACTGToChar(letter);
    return text;
}

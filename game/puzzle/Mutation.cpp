/*
 * Maps each mutation kind to its texts and applies a mutation to a strand in place, with one
 * switch per question, so a new kind needs a case in each switch.
 */
#include "game/puzzle/Mutation.h"

#include <utility>

// ParseMove compares the first three characters of its text with these ids, so they must stay
// three letters long.
std::string MutationShortId(Mutation mutation) {
    switch (mutation) {
    case Mutation::INS:
        return "ins";
    case Mutation::DEL:
        return "del";
    case Mutation::SUB:
        return "sub";
    case Mutation::INV:
        return "inv";
    }
    return "";
}

std::string MutationLocId(Mutation mutation) {
    switch (mutation) {
    case Mutation::INS:
        return "insertion";
    case Mutation::DEL:
        return "deletion";
    case Mutation::SUB:
        return "substitution";
    case Mutation::INV:
        return "inversion";
    }
    return "";
}

void Mutate(DNA& dna, Mutation mutation, uint32_t pos, ACTG letter) {
    switch (mutation) {
    case Mutation::INS:
        dna.insert(dna.begin() + pos, letter);
        break;
    case Mutation::DEL:
        // Later letters shift down by one, so positions computed before the call no longer match.
        dna.erase(dna.begin() + pos);
        break;
    case Mutation::SUB:
        dna[pos] = letter;
        break;
    case Mutation::INV:
        std::swap(dna[pos], dna[pos + 1]);
        break;
    }
}

bool TwoRowsMutation(Mutation mutation) {
    return mutation == Mutation::INS || mutation == Mutation::INV;
}

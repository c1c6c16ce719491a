#pragma once
// The four tutorial levels as a player solves them, for the runs that start from a fresh save.

namespace e2e {

// One tutorial level: the taught mutation, the cursor button and how many taps reach the taught
// place, the letter (for the steps that ask for one), the letters offered, the strand afterwards.
struct Lesson {
    const char* mutation;
    const char* cursor;
    int cursorTaps;
    const char* letter;
    const char* offered; // the letters offered, in order, or empty
    const char* solved;
};

const Lesson LESSONS[] = {
    {"mut_ins", "down", 2, "actg_C", "TCAG", "GACTA"}, // GATA: a C into the gap after the 2nd letter
    {"mut_del", "down", 2, nullptr, "", "ACTA"},       // ACGTA: the 3rd letter goes
    {"mut_sub", "down", 2, "actg_A", "TCA", "TCAT"},   // TCGT: the G becomes an A
    {"mut_inv", "up", 2, nullptr, "", "CATAGC"},       // CATGAC: up wraps to the end, then one back
};

} // namespace e2e

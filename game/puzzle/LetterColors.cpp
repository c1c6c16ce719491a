/*
 * Picks a letter's colour from one of two palettes, each with a light and a dark shade; the
 * overload with safe falls back on the other one when safe is false.
 */
#include "game/puzzle/LetterColors.h"

engine::Color3B LetterColors::Of(ACTG letter, bool dark) {
    switch (letter) {
    case ACTG::T:
        return dark ? DarkRed : LightRed;
    case ACTG::C:
        return dark ? Orange : Yellow;
    case ACTG::A:
        return dark ? DarkGreen : LightGreen;
    case ACTG::G:
        return dark ? DarkBlue : LightBlue;
    }
    // Reached for a value outside the four letters.
    return engine::Color3B::BLACK;
}

engine::Color3B LetterColors::Of(ACTG letter, bool dark, bool safe) {
    if (!safe) return Of(letter, dark);
    switch (letter) {
    case ACTG::T:
        return dark ? SafeTDark : SafeT;
    case ACTG::C:
        return dark ? SafeCDark : SafeC;
    case ACTG::A:
        return dark ? SafeADark : SafeA;
    case ACTG::G:
        return dark ? SafeGDark : SafeG;
    }
    return engine::Color3B::BLACK;
}

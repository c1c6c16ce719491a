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
    return engine::Color3B::BLACK;
}

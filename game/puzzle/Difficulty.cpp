/*
 * Derives the text id and badge name from the number: 9 reads as "EXTREME" but still names
 * "diff_9.png".
 */
#include "game/puzzle/Difficulty.h"

std::string Difficulty::LocId() const {
    switch (value) {
    case 0:
        return "VERYEASY";
    case 1:
        return "EASY";
    case 2:
        return "MEDIUM";
    case 3:
        return "HARD";
    case 4:
        return "VERYHARD";
    default:
        return "EXTREME";
    }
}

std::string Difficulty::Sprite() const {
    return "diff_" + std::to_string(value) + ".png";
}

#pragma once

#include <cstdint>
#include <string>

// A level's difficulty, the "diff" value of the levels file: 0 very easy to 5 extreme.
struct Difficulty {
    int32_t value = 0;

    constexpr Difficulty() = default;
    constexpr explicit Difficulty(int32_t v) : value(v) {}
    constexpr bool operator==(const Difficulty&) const = default;

    // The text id of the difficulty's heading: "VERYEASY" to "EXTREME"; every value past the table
    // (and below it) reads as "EXTREME".
    std::string LocId() const;
    // The heading in the player's language; the id itself while there is no localisation service.
    // Built with the game only: the level tools use the rest of the puzzle model without texts.
    std::string Localized() const;
    // The badge sprite frame, "diff_" + value + ".png", also for values no sheet holds.
    std::string Sprite() const;
};

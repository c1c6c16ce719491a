#pragma once

#include "game/puzzle/ACTG.h"

#include "engine/core/Color.h"

// The light and dark colour of every letter. The pixel renderer exposes these under the same names.
struct LetterColors {
    static constexpr engine::Color3B LightRed{255, 22, 76};
    static constexpr engine::Color3B DarkRed{191, 24, 79};
    static constexpr engine::Color3B Yellow{252, 239, 44};
    static constexpr engine::Color3B Orange{254, 166, 2};
    static constexpr engine::Color3B LightGreen{0, 230, 59};
    static constexpr engine::Color3B DarkGreen{0, 135, 82};
    static constexpr engine::Color3B LightBlue{58, 169, 255};
    static constexpr engine::Color3B DarkBlue{33, 85, 181};

    // T red, C yellow or orange, A green, G blue; black for a value outside the four letters.
    static engine::Color3B Of(ACTG letter, bool dark);
};

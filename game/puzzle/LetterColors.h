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

    // The colour-blind palette: four hues far apart in lightness as well as hue, so that they stay
    // apart under protanopia, deuteranopia and tritanopia (docs/colour-blind/).
    static constexpr engine::Color3B SafeT{230, 97, 1};
    static constexpr engine::Color3B SafeTDark{166, 62, 0};
    static constexpr engine::Color3B SafeC{255, 236, 140};
    static constexpr engine::Color3B SafeCDark{214, 186, 60};
    static constexpr engine::Color3B SafeA{94, 200, 255};
    static constexpr engine::Color3B SafeADark{40, 140, 210};
    static constexpr engine::Color3B SafeG{190, 80, 190};
    static constexpr engine::Color3B SafeGDark{120, 40, 140};

    // T red, C yellow or orange, A green, G blue; black for a value outside the four letters.
    static engine::Color3B Of(ACTG letter, bool dark);
    // The same letters in the colour-blind palette when `safe` is set.
    static engine::Color3B Of(ACTG letter, bool dark, bool safe);
};

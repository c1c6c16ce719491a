#pragma once

#include <cstdint>
#include <optional>

// The save's link to the language of the texts.
struct SaveLanguage {
    // The language a fresh save starts with: the localisation service's once it has chosen one,
    // else the device language it would choose, so a first start follows the device.
    static int32_t Current();
    // Makes a saved language the language of the texts (before they load).
    static void Apply(int32_t code);
    // The saved language, or the one the player named when starting the game, which wins as if
    // picked in the language selection (and is saved so).
    static int32_t Chosen(int32_t saved);

    // Set by the host from the command line's language; empty when none was given.
    static inline std::optional<int32_t> Explicit;
};

#pragma once

#include <cstdint>

// The save's link to the language of the texts.
struct SaveLanguage {
    // The language a fresh save starts with: the localisation service's once it has chosen one,
    // else the device language it would choose, so a first start follows the device.
    static int32_t Current();
    // Makes a saved language the language of the texts (before they load).
    static void Apply(int32_t code);
};

#pragma once

#include <cstdint>
#include <string>

// Numbers as a language writes them, with a fixed number of decimals: "1.50" in English, "1,50"
// in French. Independent of the locales installed on the machine (no thousands grouping, as the
// platform's own formatting of a plain number).
class kvNumberFormat {
  public:
    static constexpr int MAX_DECIMALS = 9;

    // Decimals are clamped to 0..MAX_DECIMALS.
    static std::string Format(float value, int decimals, int32_t language);
    // In the localisation service's current language (English without one). This is the desktop
    // form of the application's FormatFromCPP.
    static std::string FormatForCurrentLanguage(float value, int decimals);
};

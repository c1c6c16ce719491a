#pragma once

#include <cstdint>
#include <string>

// The languages the localisation table knows, numbered like the engine's language codes (the
// numbers stored in save files). Any other code is treated as English.
class kvLanguages {
  public:
    static constexpr int32_t ENGLISH = 0;
    static constexpr int32_t FRENCH = 2;

    // "en", "fr"...; "en" for an unknown code.
    static const char* Id(int32_t code);
    // Exact, case-sensitive; 0 for an unknown id.
    static int32_t FromId(const std::string& id);
    // "eu", "zh", "ru", "ko", "ja", "nd", "tr" or "th"; "eu" for an unknown code.
    static const char* FontId(int32_t code);
    // "fonts/" + font id + ".fnt".
    static std::string PrimaryFont(int32_t code);
    // Whether the language writes a decimal comma (1,5) rather than a point.
    static bool UsesDecimalComma(int32_t code);
    static bool IsKnown(int32_t code);
};

/*
 * Answers questions about a language code or id from one constant table. Lookups by code share
 * Find, which falls back to the first row, so an id, font or comma rule comes back for whatever
 * number is passed. Nothing here changes at run time, so the calls need no set-up or order.
 */
#include "kvlib/text/kvLanguages.h"

#include <array>
#include <cstring>

namespace {

struct Language {
    int32_t code;
    const char* id;
    const char* font;
    bool decimalComma;
};

// The codes have gaps (there is no 10 or 12), so rows are found by scanning, not by index. English
// must stay first because Find falls back to row 0.
constexpr std::array<Language, 16> LANGUAGES = {{
    {0, "en", "eu", false},
    {1, "zh", "zh", false},
    {2, "fr", "eu", true},
    {3, "it", "eu", true},
    {4, "de", "eu", true},
    {5, "es", "eu", true},
    {6, "nl", "eu", true},
    {7, "ru", "ru", true},
    {8, "ko", "ko", false},
    {9, "ja", "ja", false},
    {11, "pt", "eu", true},
    {13, "no", "nd", true},
    {14, "pl", "nd", true},
    {15, "tr", "tr", true},
    {20, "da", "nd", true},
    {21, "th", "th", false},
}};

const Language& Find(int32_t code) {
    for (const Language& language : LANGUAGES) {
        if (language.code == code) {
            return language;
        }
    }
    return LANGUAGES[0];
}

} // namespace

const char* kvLanguages::Id(int32_t code) {
    return Find(code).id;
}

int32_t kvLanguages::FromId(const std::string& id) {
    for (const Language& language : LANGUAGES) {
        if (id == language.id) {
            return language.code;
        }
    }
    return ENGLISH;
}

const char* kvLanguages::FontId(int32_t code) {
    return Find(code).font;
}

std::string kvLanguages::PrimaryFont(int32_t code) {
    return std::string("fonts/") + FontId(code) + ".fnt";
}

bool kvLanguages::UsesDecimalComma(int32_t code) {
    return Find(code).decimalComma;
}

// Scans by itself because Find returns the English row for both 0 and 10, so its result cannot
// tell a known code from an unknown one.
bool kvLanguages::IsKnown(int32_t code) {
    for (const Language& language : LANGUAGES) {
        if (language.code == code) {
            return true;
        }
    }
    return false;
}

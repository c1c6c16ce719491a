#include "server/api/NameGenerator.h"

#include "server/api/Tokens.h"

#include <array>
#include <cstring>

namespace names {

namespace {

// Kind words only; nothing that reads badly beside another word of the list. The game's board
// leaves a name 55 pixels beside its longest time ("1440:00.0"): words of at most 21 pixels each
// ("Quick", "Tiger") and two digits fill it.
constexpr std::array ENGLISH_ADJECTIVES = {
    "Agile", "Bold", "Brisk", "Calm", "Chic",  "Cool",  "Cosy", "Cute",  "Deft",  "Epic",  "Fair",
    "Glad",  "Good", "Jolly", "Keen", "Kind",  "Lithe", "Neat", "Nice",  "Nifty", "Quick", "Quiet",
    "Rosy",  "Sage", "Snug",  "Spry", "Swift", "Tidy",  "True", "Vivid", "Wise",  "Witty", "Zany"};
constexpr std::array ENGLISH_NOUNS = {
    "Bat",   "Bear", "Bee",  "Calf",  "Cat",  "Colt",  "Cub",  "Deer",  "Dove", "Duck", "Elk",  "Emu",
    "Fawn",  "Foal", "Fox",  "Gnu",   "Goat", "Hare",  "Hawk", "Ibex",  "Ibis", "Jay",  "Kiwi", "Koi",
    "Lamb",  "Lark", "Lion", "Lynx",  "Mink", "Moth",  "Newt", "Okapi", "Orca", "Owl",  "Pony", "Puma",
    "Quail", "Seal", "Swan", "Tapir", "Tern", "Tiger", "Vole", "Wolf",  "Wren", "Yak"};
// Adjectives after the noun as French puts them, alike in both genders so that any pair reads right.
// Few such adjectives are short: the animals are kept to 18 pixels ("Élan"), the adjectives to 20
// ("Agile"), and three digits make up the variety.
constexpr std::array FRENCH_NOUNS = {"Ara",  "Coq",  "Daim", "Élan", "Geai", "Ibis",
                                     "Kiwi", "Lion", "Loir", "Pie",  "Raie", "Yak"};
constexpr std::array FRENCH_ADJECTIVES = {"Agile", "Chic", "Cool", "Lilas", "Mimi", "Ocre",
                                          "Rare",  "Rose", "Sage", "Utile", "Zen"};

constexpr WordLists ENGLISH{ENGLISH_ADJECTIVES, ENGLISH_NOUNS, 99};
constexpr WordLists FRENCH{FRENCH_NOUNS, FRENCH_ADJECTIVES, 999};

uint32_t Pick(uint32_t count) {
    // Rejection keeps every word equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % count;
    for (;;) {
        uint32_t value = 0;
        const std::string bytes = tokens::RandomBytes(sizeof value);
        std::memcpy(&value, bytes.data(), sizeof value);
        if (value < limit) return value % count;
    }
}

uint32_t Pick(std::span<const char* const> words) {
    return Pick(static_cast<uint32_t>(words.size()));
}

} // namespace

const WordLists& Words(const std::string& language) {
    return language == "fr" ? FRENCH : ENGLISH;
}

std::string Draw(const std::string& language) {
    const WordLists& words = Words(language);
    return std::string(words.first[Pick(words.first)]) + " " + words.second[Pick(words.second)] + " " +
           std::to_string(Pick(words.highestNumber) + 1);
}

size_t Variety(const std::string& language) {
    const WordLists& words = Words(language);
    return words.first.size() * words.second.size() * words.highestNumber;
}

} // namespace names

#include "server/api/NameGenerator.h"

#include "server/api/Tokens.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace names {

namespace {

constexpr uint32_t NUMBERS = 100;

// Kind words only; nothing that reads badly beside another word of the list.
constexpr std::array ENGLISH_ADJECTIVES = {
    "Agile",  "Bold",    "Brave",  "Bright", "Calm",  "Clever", "Cosmic", "Curious", "Daring", "Eager",
    "Gentle", "Golden",  "Happy",  "Jolly",  "Keen",  "Kind",   "Lively", "Lucky",   "Merry",  "Nimble",
    "Noble",  "Patient", "Plucky", "Proud",  "Quick", "Quiet",  "Rapid",  "Sharp",   "Shiny",  "Silent",
    "Smart",  "Steady",  "Sunny",  "Swift",  "Tidy",  "Witty",  "Wise",   "Zesty"};
constexpr std::array ENGLISH_NOUNS = {
    "Badger", "Beaver",  "Comet",  "Cricket", "Dolphin", "Eagle",  "Falcon", "Ferret", "Finch", "Fox",
    "Gecko",  "Heron",   "Helix",  "Koala",   "Lynx",    "Marten", "Meteor", "Newt",   "Otter", "Owl",
    "Panda",  "Pelican", "Puffin", "Quail",   "Rabbit",  "Raven",  "Robin",  "Salmon", "Seal",  "Sparrow",
    "Squid",  "Swan",    "Tiger",  "Toucan",  "Turtle",  "Walrus", "Wren",   "Yak"};
// Adjectives alike in both genders, after the noun as French puts them.
constexpr std::array FRENCH_NOUNS = {"Abeille", "Aigle",  "Baleine",  "Blaireau", "Castor",      "Chouette",
                                     "Colibri", "Comète", "Corbeau",  "Dauphin",  "Écureuil",    "Faucon",
                                     "Fourmi",  "Furet",  "Gazelle",  "Grillon",  "Hérisson",    "Hibou",
                                     "Koala",   "Lézard", "Loutre",   "Lynx",     "Marmotte",    "Mésange",
                                     "Panda",   "Phoque", "Pingouin", "Renard",   "Rouge-gorge", "Salamandre",
                                     "Tortue",  "Toucan", "Triton",   "Zèbre"};
constexpr std::array FRENCH_ADJECTIVES = {
    "Agile",   "Aimable",  "Allègre", "Intrépide",   "Brave",   "Calme",      "Célèbre", "Cosmique",
    "Docile",  "Drôle",    "Fidèle",  "Habile",      "Honnête", "Libre",      "Lucide",  "Magique",
    "Modeste", "Paisible", "Placide", "Rapide",      "Robuste", "Sage",       "Véloce",  "Sincère",
    "Solide",  "Souple",   "Stable",  "Sympathique", "Tenace",  "Tranquille", "Unique",  "Affable"};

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

} // namespace

std::string Draw(const std::string& language) {
    const std::string number = std::to_string(Pick(NUMBERS - 1) + 1);
    if (language == "fr")
        return std::string(FRENCH_NOUNS[Pick(FRENCH_NOUNS.size())]) + " " +
               FRENCH_ADJECTIVES[Pick(FRENCH_ADJECTIVES.size())] + " " + number;
    return std::string(ENGLISH_ADJECTIVES[Pick(ENGLISH_ADJECTIVES.size())]) + " " +
           ENGLISH_NOUNS[Pick(ENGLISH_NOUNS.size())] + " " + number;
}

size_t Variety(const std::string& language) {
    const size_t words = language == "fr" ? FRENCH_NOUNS.size() * FRENCH_ADJECTIVES.size()
                                          : ENGLISH_ADJECTIVES.size() * ENGLISH_NOUNS.size();
    return words * (NUMBERS - 1);
}

} // namespace names

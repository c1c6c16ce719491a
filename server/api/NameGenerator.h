#pragma once

#include <cstdint>
#include <span>
#include <string>

// Players' names are drawn, never typed: two words of our own lists and a number ("Calm Fox 42",
// "Lion Sage 427"), so there is no free text to moderate.
namespace names {

// One language's lists, in the order its names read, and the highest number after them (numbers
// run from 1). Every name must show whole on the game's leaderboard beside the longest time of a
// day, so the words are short.
struct WordLists {
    std::span<const char* const> first;
    std::span<const char* const> second;
    uint32_t highestNumber = 0;
};

// "fr" draws from the French lists; anything else from the English ones.
const WordLists& Words(const std::string& language);
std::string Draw(const std::string& language);
// How many names a language can give, for a test that they are varied enough.
size_t Variety(const std::string& language);

} // namespace names

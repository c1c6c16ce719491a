#pragma once

#include <string>

// Players' names are drawn, never typed: two words of our own lists and a number ("Brave Otter 42",
// "Loutre Agile 42"), so there is no free text to moderate.
namespace names {

// "fr" draws from the French lists; anything else from the English ones.
std::string Draw(const std::string& language);
// How many names a language can give, for a test that they are varied enough.
size_t Variety(const std::string& language);

} // namespace names

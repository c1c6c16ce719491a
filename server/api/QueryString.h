#pragma once

#include <map>
#include <string>

// The query of a URL, percent-decoded: "a=1&b=x%20y" gives {a: 1, b: "x y"}. A repeated name keeps
// every value, as the configuration route tells them apart. Decoding is lenient as the game's
// configuration server always was: a '%' without two hex digits stays as it is.
using QueryMap = std::multimap<std::string, std::string>;
QueryMap ParseQuery(const std::string& query);
std::string PercentDecode(const std::string& text, bool plusIsSpace);

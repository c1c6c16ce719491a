#pragma once

#include <map>
#include <string>
#include <string_view>

namespace http {

// %XX escapes decoded (malformed ones kept as they are); plus: '+' becomes a space.
std::string Decode(std::string_view text, bool plus);
// "a=1&b=&c" as {a: 1, b: "", c: ""}, names and values decoded, '+' read as a space.
std::multimap<std::string, std::string> ParseQuery(std::string_view query);

} // namespace http

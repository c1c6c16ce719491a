#pragma once

#include <string>
#include <string_view>

// The comma-separated request headers that the file handlers and the proxy hops read.
namespace http_lists {

// The text without the spaces and tabs around it.
std::string_view Trim(std::string_view text);

// Header names, codings and file extensions compare in ASCII lower case.
std::string LowerAscii(std::string_view text);
// Whether Accept-Encoding takes coding: named (or "*") with a weight above zero.
bool AcceptsCoding(std::string_view acceptEncoding, std::string_view coding);
// Whether If-None-Match names tag (or is "*"); weak tags compare as their strong selves.
bool MatchesTag(std::string_view ifNoneMatch, std::string_view tag);

} // namespace http_lists

/*
 * Splits comma-separated header values and answers questions about their items. AcceptsCoding and
 * MatchesTag both walk a list through NextItem, which shortens the view it is given until nothing
 * is left. The views point into the caller's text, or into a local lower-case copy, so they must
 * not outlive it.
 */
#include "server/http/HttpHeaderLists.h"

#include <cstdlib>

namespace http_lists {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

namespace {

// The next item of a list, trimmed; rest moves past it and its comma.
std::string_view NextItem(std::string_view& rest) {
    const size_t comma = rest.find(',');
    std::string_view item = Trim(rest.substr(0, comma));
    // Without a comma the item was the last, and the emptied rest ends the callers' loops.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    return item;
}

} // namespace

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower;
}

bool AcceptsCoding(std::string_view header, std::string_view coding) {
    bool named = false, star = false;
    // Only the header is lowered, so coding must come in lower case already.
    const std::string lower = LowerAscii(header);
    std::string_view rest = lower;
    while (!rest.empty()) {
        std::string_view item = NextItem(rest);
        const size_t semicolon = item.find(';');
        std::string_view token = Trim(item.substr(0, semicolon));
        bool zero = false;
        if (semicolon != std::string_view::npos) {
            std::string_view parameters = item.substr(semicolon + 1);
            // strtod gives 0 where it finds no number, so "gzip;q=" refuses like "gzip;q=0", while
            // "gzip;q=0.5" accepts.
            if (size_t q = parameters.find("q="); q != std::string_view::npos)
                zero = std::strtod(std::string(Trim(parameters.substr(q + 2))).c_str(), nullptr) <= 0;
        }
        if (token == coding) {
            // A refusal by name outweighs a star wherever it stands: "*, gzip;q=0" is false for
            // gzip but true for br.
            if (zero) return false;
            named = true;
        } else if (token == "*" && !zero) {
            star = true;
        }
    }
    return named || star;
}

bool MatchesTag(std::string_view header, std::string_view tag) {
    std::string_view rest = header;
    while (!rest.empty()) {
        std::string_view item = NextItem(rest);
        // The prefix is taken off the header's items only, so tag must be passed in its strong
        // form, quotes included: W/"3" then matches "3".
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
    }
    return false;
}

} // namespace http_lists

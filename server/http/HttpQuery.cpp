/*
 * Decodes percent escapes and splits query strings into a multimap, where a repeated name keeps
 * all its values.
 */
#include "server/http/HttpQuery.h"

namespace http {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string Decode(std::string_view text, bool plus) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text: "%41" becomes "A", while "%4" and "%zz" fall
        // through and are copied as they stand.
        if (c == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plus && c == '+' ? ' ' : c);
    }
    return out;
}

std::multimap<std::string, std::string> ParseQuery(std::string_view rest) {
    std::multimap<std::string, std::string> query;
    for (;;) {
        size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        if (!pair.empty()) {
            size_t equals = pair.find('=');
            // Splitting comes before decoding, so "a%26b=1" yields the one name "a&b" rather than
            // two pairs.
            std::string key = Decode(pair.substr(0, equals), true);
            // Only the first '=' splits: "a=b=c" gives a the value "b=c".
            std::string value = equals == std::string_view::npos ? "" : Decode(pair.substr(equals + 1), true);
            query.emplace(std::move(key), std::move(value));
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return query;
}

} // namespace http

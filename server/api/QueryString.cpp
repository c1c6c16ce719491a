/*
 * Splits a URL's query at each "&" and each pair at its first "=", and only then decodes name and
 * value. An encoded "%26" or "%3D" therefore stays part of its text and separates nothing.
 */
#include "server/api/QueryString.h"

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::string PercentDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The bound keeps both digits inside the text, so a trailing "%4" is copied as it is.
        // "%41" gives 4 * 16 + 1 = 65, "A".
        if (c == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

QueryMap ParseQuery(const std::string& query) {
    QueryMap map;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            // Without "=" the count is npos and substr takes the whole pair, so "a" and "a=" both
            // give an empty value.
            map.emplace(PercentDecode(pair.substr(0, equals), true),
                        equals == std::string::npos ? "" : PercentDecode(pair.substr(equals + 1), true));
        }
        start = end + 1;
    }
    return map;
}

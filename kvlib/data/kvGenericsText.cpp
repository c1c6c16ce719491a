/*
 * Stateless text helpers for replacing, splitting, reading hex digits and breaking up seconds.
 * Both split functions append to out without clearing it, so callers wanting only the new pieces
 * must pass an empty vector.
 */
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

std::string kvGenerics::Replace(const std::string& text, const std::string& from, const std::string& to) {
    // A replacement containing the searched text would create a new match on each pass and the
    // loop would never end, so replacing "a" by "aa" returns the text unchanged.
    if (from.empty() || to.find(from) != std::string::npos) {
        return text;
    }
    // Each pass restarts from the beginning, so a replacement may join with its neighbours into a
    // new occurrence. Nothing before the last replacement changed, so an occurrence can start no
    // earlier than from.size() - 1 bytes before it: resuming there finds the same leftmost match.
    std::string result = text;
    size_t pos = result.find(from);
    while (pos != std::string::npos) {
        result.replace(pos, from.size(), to);
        // Removing "ab" from "aabb" first cuts at 1 and leaves "ab"; resuming at 0 finds the newly
        // joined match and leaves nothing.
        size_t resume = pos >= from.size() - 1 ? pos - (from.size() - 1) : 0;
        pos = result.find(from, resume);
    }
    return result;
}

void kvGenerics::SplitEachLine(const std::string& text, std::vector<std::string>& out) {
    size_t start = 0;
    // A final line feed adds no empty line: "a\n" gives one piece, and empty text gives none.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void kvGenerics::SplitWithDelim(const std::string& text, char delimiter, std::vector<std::string>& out,
                                int limit) {
    size_t start = 0;
    while (true) {
        size_t end = text.find(delimiter, start);
        // Without a limit, a trailing delimiter does yield a last empty piece, and empty text
        // yields one empty piece.
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
        // Once limit - 1 pieces are in out, the rest goes in unsplit: "a,b,c,d" with limit 3 gives
        // "a", "b" and "c,d". Pieces already in out count too.
        if (limit > 0 && out.size() >= static_cast<size_t>(limit - 1)) {
            if (start < text.size()) {
                out.push_back(text.substr(start));
            }
            return;
        }
    }
}

char kvGenerics::HexCharToChar(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<char>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<char>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<char>(c - 'a' + 10);
    }
    engine::log("can't convert char %c to hex", c);
    return 0;
}

unsigned char kvGenerics::Hex2CharsToChar(char high, char low) {
    return static_cast<unsigned char>(HexCharToChar(high) * 16 + HexCharToChar(low));
}

unsigned char kvGenerics::Hex2CharsToChar(char16_t high, char16_t low) {
    return Hex2CharsToChar(static_cast<char>(high & 0xFF), static_cast<char>(low & 0xFF));
}

void kvGenerics::ConvertToHMS(int32_t seconds, int32_t& hours, int32_t& minutes, int32_t& secondsOut) {
    // For example, 3725 gives 1 hour, then 62 - 60 = 2 minutes, then 3725 - 62 * 60 = 5 seconds.
    hours = seconds / 3600;
    minutes = seconds / 60 - hours * 60;
    secondsOut = seconds - (minutes + hours * 60) * 60;
}

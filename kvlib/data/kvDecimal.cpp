/*
 * Turns decimal text into bounded integers. Both parsers take off the sign first, then let one
 * shared digit loop build an unsigned 64-bit magnitude against a limit chosen by that sign, so the
 * range is settled before any signed conversion. They differ around the digits and on overflow:
 * the lenient one skips leading space, stops at the first non-digit and saturates, while the
 * strict one refuses.
 */
#include "kvlib/data/kvDecimal.h"

#include <limits>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Accumulates digits from `pos` into a magnitude bounded by `limit`; returns false on overflow
// (the digits are still consumed so callers can report how far the number went).
bool ReadMagnitude(std::string_view text, size_t& pos, uint64_t limit, uint64_t& magnitude) {
    bool fits = true;
    magnitude = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
        // Tested before multiplying, so the product cannot wrap. With limit 2147483647 and
        // magnitude 214748364, a digit 7 gives a bound of 214748364 and passes; a digit 8 gives
        // 214748363 and fails.
        if (fits && magnitude > (limit - digit) / 10) {
            fits = false;
        }
        if (fits) {
            magnitude = magnitude * 10 + digit;
        }
        ++pos;
    }
    return fits;
}

template <typename T> bool ParseStrictImpl(std::string_view text, T& out) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    size_t digitsStart = pos;
    uint64_t limit = negative ? static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1
                              : static_cast<uint64_t>(std::numeric_limits<T>::max());
    uint64_t magnitude = 0;
    bool fits = ReadMagnitude(text, pos, limit, magnitude);
    // A lone "-" fails the first test, "12a" the second, and a value out of range the third.
    if (pos == digitsStart || pos != text.size() || !fits) {
        return false;
    }
    if (negative) {
        // The minimum's magnitude is one more than T can hold, so it is returned directly instead
        // of being cast and negated.
        out = magnitude == limit ? std::numeric_limits<T>::min() : -static_cast<T>(magnitude);
    } else {
        out = static_cast<T>(magnitude);
    }
    return true;
}

} // namespace

int32_t kvDecimal::ParseLenient(std::string_view text, size_t* consumed) {
    size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    size_t digitsStart = pos;
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    uint64_t magnitude = 0;
    bool fits = ReadMagnitude(text, pos, limit, magnitude);
    // With no digits, skipped spaces and a sign do not count as consumed.
    if (pos == digitsStart) {
        if (consumed) {
            *consumed = 0;
        }
        return 0;
    }
    if (consumed) {
        *consumed = pos;
    }
    if (!fits) {
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    if (negative) {
        return magnitude == limit ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    }
    return static_cast<int32_t>(magnitude);
}

bool kvDecimal::ParseStrict(std::string_view text, int32_t& out) {
    return ParseStrictImpl(text, out);
}

bool kvDecimal::ParseStrict(std::string_view text, int64_t& out) {
    return ParseStrictImpl(text, out);
}

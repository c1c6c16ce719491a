#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Range-checked decimal parsing for every place where outside text becomes a number.
struct kvDecimal {
    // Lenient, like the C library's integer parsing: leading white space, an optional sign, then
    // digits up to the first non-digit. No digits gives 0. A value beyond the 32-bit range
    // saturates at INT32_MIN / INT32_MAX. `consumed` (optional) receives the number of characters
    // read, 0 when there were no digits.
    static int32_t ParseLenient(std::string_view text, size_t* consumed = nullptr);

    // Strict: the whole text must be an optional sign followed by at least one digit, and the
    // value must fit. False (out unchanged) otherwise.
    static bool ParseStrict(std::string_view text, int32_t& out);
    static bool ParseStrict(std::string_view text, int64_t& out);
};

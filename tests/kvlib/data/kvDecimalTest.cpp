/*
 * Checks two ways of reading decimal text. The lenient one takes the leading number, clamps it to
 * the 32-bit range and reports how many characters it used; the strict one accepts the text only
 * as a whole and otherwise leaves the output alone.
 */
#include "kvlib/data/kvDecimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

TEST(kvDecimal, LenientParsingSaturatesInsteadOfOverflowing) {
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* text;
        int32_t expected;
        size_t consumed;
    };
    // In "  \t-17xyz" three blanks and three number characters are consumed, giving 6. A sign with
    // no digit after it consumes nothing, while a saturated number still consumes all its digits.
    const Case cases[] = {
        {"42", 42, 2},
        {"  \t-17xyz", -17, 6},
        {"+8", 8, 2},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"2147483647", MAX, 10},
        {"2147483648", MAX, 10},
        {"-2147483648", MIN, 11},
        {"-2147483649", MIN, 11},
        {"99999999999999999999999999", MAX, 26},
        {"-99999999999999999999999999", MIN, 27},
        {"007", 7, 3},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a count that was never written would show, even where 0 is
        // expected.
        size_t consumed = 99;
        EXPECT_EQ(kvDecimal::ParseLenient(c.text, &consumed), c.expected) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(kvDecimal, StrictParsingRejectsAnythingButAWholeNumberInRange) {
    struct Case {
        const char* text;
        bool ok;
        int64_t expected;
    };
    const Case cases[] = {
        {"1280", true, 1280},     {"-5", true, -5},
        {"+5", true, 5},          {"", false, 0},
        {"12a", false, 0},        {" 12", false, 0},
        {"-", false, 0},          {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"-2147483648", true, -2147483648LL},
    };
    for (const Case& c : cases) {
        int32_t value = 77;
        EXPECT_EQ(kvDecimal::ParseStrict(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.expected : 77) << c.text;
    }
    // The 64-bit overload has the same edge: the minimum parses, one past the maximum is refused.
    int64_t wide = 0;
    EXPECT_TRUE(kvDecimal::ParseStrict("-9223372036854775808", wide));
    EXPECT_EQ(wide, std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(kvDecimal::ParseStrict("9223372036854775808", wide));
}

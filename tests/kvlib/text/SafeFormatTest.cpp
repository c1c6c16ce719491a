#include "kvlib/text/kvSafeFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* format;
    const char* expected;
};

TEST(kvSafeFormatTest, SubstitutesOnlyConversionsThatFitTheirArguments) {
    // Arguments: an integer 42, a text "ab", a real 2.5.
    const Case cases[] = {
        {"%d %s %.1f", "42 ab 2.5"},
        {"plain", "plain"},
        {"%05d|%-4s|%6.2f", "00042|ab  |  2.50"},
        {"%x %X %o %c", "2a %X %o %c"}, // one integer: the rest find a text or a real
        {"%2$s %1$d %3$g %1$i", "ab 42 2.5 42"},
        {"100%% %d", "100% 42"},
        {"%", "%"},
        {"tail %", "tail %"},
        {"%s", "%s"},     // the first argument is an integer
        {"%d%d", "42%d"}, // the second %d meets the text
        {"%n%d", "%n42"},
        {"%p %d", "%p 42"},
        {"%*d %d", "%*d 42"},
        {"%.*f %d", "%.*f 42"},
        {"%9999d|%d", "%9999d|42"}, // width beyond the cap stays literal
        {"%.200f %d", "%.200f 42"},
        {"%0$d %d", "%0$d 42"},
        {"%9$d %d", "%9$d 42"},        // no ninth argument
        {"%ld %lls %hg", "42 ab 2.5"}, // length modifiers follow the argument's own type
        {"%c|%d", "*|%d"},
        {"%.1s", "%.1s"},
        {"%d %.1s", "42 a"},
        {"%d %5.1s|", "42     a|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvSafeFormat::Format(c.format, {42, "ab", 2.5}), c.expected) << c.format;
    }
}

TEST(kvSafeFormatTest, LongTextsAndHugeNumbersAreKeptWhole) {
    std::string longText(5000, 'x');
    EXPECT_EQ(kvSafeFormat::Format("[%s]", {longText}), "[" + longText + "]");
    std::string big = kvSafeFormat::Format("%f", {1e300});
    EXPECT_EQ(big.substr(0, 4), "1000");
    EXPECT_EQ(kvSafeFormat::Format("%.0f|%s", {1.0, std::string("end")}), "1|end");
}

TEST(kvSafeFormatTest, NoArgumentsLeavesEveryConversion) {
    EXPECT_EQ(kvSafeFormat::Format("%d %s %f %%", {}), "%d %s %f %");
}

} // namespace

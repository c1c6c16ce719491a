/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32 with tables of matching and malformed
 * texts, and a reader that walks UTF-8 one code point at a time. A conversion takes the whole text
 * or returns false and leaves its output alone, so failure tests start with "keep" in the output.
 * The reader works differently: it hands out the code points before a bad sequence, then stops and
 * reports the failure.
 */
#include "engine/core/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct RoundTrip {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class UtfRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(UtfRoundTrip, ConvertsBothWays) {
    const RoundTrip& c = GetParam();
    std::u16string wide;
    ASSERT_TRUE(utf8ToUtf16(c.utf8, wide));
    EXPECT_EQ(wide, c.utf16);
    std::string narrow;
    ASSERT_TRUE(utf16ToUtf8(c.utf16, narrow));
    EXPECT_EQ(narrow, c.utf8);
}

// In four_byte_pair, U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give 0xD83D and its
// lower ten 0x200 give 0xDE00. The edges row joins the first and last code points of the one, two
// and three byte forms. It needs explicit lengths, 12 bytes and 6 units, because it begins with a
// NUL that would end a C string.
INSTANTIATE_TEST_SUITE_P(
    Cases, UtfRoundTrip,
    testing::Values(RoundTrip{"empty", "", u""}, RoundTrip{"ascii", "Level 3", u"Level 3"},
                    RoundTrip{"two_byte", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                    RoundTrip{"three_byte", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
                    RoundTrip{"four_byte_pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
                    RoundTrip{"edges", std::string("\x00\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", 12),
                              std::u16string(u"\u0000\u007F\u0080\u07FF\u0800\uFFFF", 6)},
                    RoundTrip{"highest", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                    RoundTrip{"just_before_surrogates", "\xED\x9F\xBF", u"\uD7FF"},
                    RoundTrip{"just_after_surrogates", "\xEE\x80\x80", u"\uE000"}),
    [](const testing::TestParamInfo<RoundTrip>& p) { return std::string(p.param.name); });

struct BadUtf8 {
    const char* name;
    std::string bytes;
};

class MalformedUtf8 : public testing::TestWithParam<BadUtf8> {};

TEST_P(MalformedUtf8, IsRejectedAndLeavesOutputAlone) {
    const std::string& bytes = GetParam().bytes;
    std::u16string wide = u"keep";
    EXPECT_FALSE(utf8ToUtf16(bytes, wide));
    EXPECT_EQ(wide, u"keep");
    std::u32string points = U"keep";
    EXPECT_FALSE(utf8ToUtf32(bytes, points));
    EXPECT_EQ(points, U"keep");
    EXPECT_FALSE(isValidUtf8(bytes));
}

// Overlong forms spell a small code point with too many bytes: C0 AF would decode to 0x2F, a
// slash, and let it slip past a search for that byte. The above_max row would decode to 0x110000,
// one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedUtf8,
    testing::Values(BadUtf8{"overlong_slash", "\xC0\xAF"}, BadUtf8{"overlong_nul", "\xC0\x80"},
                    BadUtf8{"overlong_three", "\xE0\x80\xAF"}, BadUtf8{"overlong_four", "\xF0\x80\x80\xAF"},
                    BadUtf8{"surrogate_high", "\xED\xA0\x80"}, BadUtf8{"surrogate_low", "\xED\xBF\xBF"},
                    BadUtf8{"above_max", "\xF4\x90\x80\x80"}, BadUtf8{"lead_f5", "\xF5\x80\x80\x80"},
                    BadUtf8{"lone_continuation", "a\x80z"}, BadUtf8{"truncated_two", "ok\xC3"},
                    BadUtf8{"truncated_four", "\xF0\x9F\x98"}, BadUtf8{"bad_continuation", "\xE4\xB8\x41"},
                    BadUtf8{"ff_byte", "\xFF"}),
    [](const testing::TestParamInfo<BadUtf8>& p) { return std::string(p.param.name); });

TEST(Utf16ToUtf8, RejectsUnpairedSurrogates) {
    const std::vector<std::u16string> bad = {
        std::u16string(1, char16_t(0xD800)),                // high at the end
        std::u16string{char16_t(0xD83D), u'a'},             // high followed by a plain unit
        std::u16string{u'a', char16_t(0xDE00)},             // low with nothing before it
        std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, // reversed pair
        std::u16string{char16_t(0xD83D), char16_t(0xD83D)}, // two highs
    };
    for (const std::u16string& text : bad) {
        std::string out = "keep";
        EXPECT_FALSE(utf16ToUtf8(text, out)) << "units: " << text.size();
        EXPECT_EQ(out, "keep");
    }
}

TEST(Utf8Reader, WalksCodePointsAndStopsAtTheFirstBadSequence) {
    // The literal is split because a hex escape takes in every hex digit that follows, and both b
    // and c are hex digits.
    std::string text = "a\xC3\xA9\xF0\x9F\x98\x80"
                       "b\xC0\xAF"
                       "c";
    Utf8Reader reader(text);
    std::u32string seen;
    char32_t c;
    while (reader.next(c))
        seen += c;
    EXPECT_EQ(seen, U"a\u00E9\U0001F600b");
    EXPECT_TRUE(reader.failed());
    // The good code points before it take 1 + 2 + 4 + 1 = 8 bytes.
    EXPECT_EQ(reader.position(), 8u); // offset of the overlong sequence
    // It must not step over the bad bytes and hand out the c behind them.
    EXPECT_FALSE(reader.next(c));     // stays failed
}

TEST(Utf8Reader, EndsCleanlyOnValidText) {
    Utf8Reader reader("\xE4\xB8\xAD");
    char32_t c = 0;
    ASSERT_TRUE(reader.next(c));
    EXPECT_EQ(c, U'\u4E2D');
    // next() returns false both at the end and on a bad sequence; failed() tells the two apart.
    EXPECT_FALSE(reader.next(c));
    EXPECT_FALSE(reader.failed());
    EXPECT_TRUE(reader.atEnd());
}

TEST(AppendUtf8, EncodesEveryLengthAndRefusesInvalidPoints) {
    std::string out;
    for (char32_t c : {U'A', U'\u00E9', U'\u4E2D', U'\U0001F600'})
        EXPECT_TRUE(appendUtf8(c, out));
    EXPECT_EQ(out, "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_FALSE(appendUtf8(0xD800, out));
    EXPECT_FALSE(appendUtf8(0x110000, out));
    // 1 + 2 + 3 + 4 bytes from the valid points, so the refused ones added nothing.
    EXPECT_EQ(out.size(), 10u);
}

} // namespace

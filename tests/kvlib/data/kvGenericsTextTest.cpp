/*
 * Checks the text helpers: replacing, splitting by line or delimiter, reading hex digits and
 * splitting seconds into hours, minutes and seconds. Most tests are tables of inputs and results,
 * chosen around empty text, trailing separators and limits. The splitters append to the caller's
 * list instead of clearing it, and for the delimiter form this affects the limit.
 */
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Pieces = std::vector<std::string>;

TEST(kvGenericsReplace, RestartsAfterEachReplacement) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // The search starts over on the changed text: "aaaa" becomes "aaa", then "aa", then "a". A
    // replacement that contains the searched text would never run out of matches, which is why
    // that case returns the input.
    const Case cases[] = {
        {"aaaa", "aa", "a", "a"},
        {"banana", "a", "ba", "banana"}, // to contains from: unchanged
        {"abc", "", "x", "abc"},         // empty from: unchanged
        {"a-b-c", "-", "+", "a+b+c"},
        {"xaab", "ab", "b", "xb"}, // a replacement joins its left neighbour
        {"<b><b>x</b></b>", "<b>", "", "x</b></b>"},
        {"none here", "zz", "y", "none here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvGenerics::Replace(c.text, c.from, c.to), c.expected) << c.text << " " << c.from;
    }
}

TEST(kvGenericsSplit, EachLine) {
    struct Case {
        std::string text;
        Pieces expected;
    };
    // A line feed ends a line and does not start another, so "x\n\ny\n" gives three pieces and
    // empty text none. Carriage returns stay in the piece.
    const Case cases[] = {
        {"x\n\ny\n", {"x", "", "y"}}, {"x\r\ny", {"x\r", "y"}}, {"", {}}, {"\n", {""}}, {"only", {"only"}},
    };
    for (const Case& c : cases) {
        Pieces out;
        kvGenerics::SplitEachLine(c.text, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    Pieces appended = {"kept"};
    kvGenerics::SplitEachLine("a\nb", appended);
    EXPECT_EQ(appended, (Pieces{"kept", "a", "b"}));
}

TEST(kvGenericsSplit, WithDelimiterAndLimit) {
    struct Case {
        std::string text;
        int limit;
        Pieces before;
        Pieces expected;
    };
    // Unlike the line splitter, the delimiter form gives one empty piece for empty text, and a
    // trailing empty piece when there is no limit. The limit is the size the list may reach, with
    // the last piece taking the unsplit rest: with "x" already there and a limit of 3, only one
    // split is left, giving "a" and "b:c".
    const Case cases[] = {
        {"a:b:c", 2, {}, {"a", "b:c"}},
        {"a:b:c", -1, {}, {"a", "b", "c"}},
        {"a:", -1, {}, {"a", ""}},
        {"", -1, {}, {""}},
        {"::", -1, {}, {"", "", ""}},
        {"a:b:c:d", 3, {}, {"a", "b", "c:d"}},
        {"tag:message: with colon", 2, {}, {"tag", "message: with colon"}},
        {"a:", 2, {}, {"a"}}, // nothing remains after the split point
        // Texts already in the list count toward the limit.
        {"a:b:c", 3, {"x"}, {"x", "a", "b:c"}},
    };
    for (const Case& c : cases) {
        Pieces out = c.before;
        kvGenerics::SplitWithDelim(c.text, ':', out, c.limit);
        EXPECT_EQ(out, c.expected) << c.text << " limit " << c.limit;
    }
}

TEST(kvGenericsHex, DigitsAndInvalidCharacters) {
    EXPECT_EQ(kvGenerics::HexCharToChar('0'), 0);
    EXPECT_EQ(kvGenerics::HexCharToChar('9'), 9);
    EXPECT_EQ(kvGenerics::HexCharToChar('a'), 10);
    EXPECT_EQ(kvGenerics::HexCharToChar('F'), 15);
    // The first character is the high digit: 15 * 16 + 15 = 255.
    EXPECT_EQ(kvGenerics::Hex2CharsToChar('f', 'F'), 255);
    EXPECT_EQ(kvGenerics::Hex2CharsToChar('1', '0'), 16);
    EXPECT_EQ(kvGenerics::Hex2CharsToChar(u'7', u'f'), 0x7f);
    // The 16-bit form looks at the low eight bits only: U+0141 ends in 0x41 ('A').
    EXPECT_EQ(kvGenerics::Hex2CharsToChar(u'\u0141', u'1'), 0xA1);

    engine::LogCapture log;
    EXPECT_EQ(kvGenerics::HexCharToChar('g'), 0);
    EXPECT_TRUE(log.contains("can't convert char g to hex"));
    // An invalid digit counts as 0 and the other is still used: 0 * 16 + 5 = 5.
    EXPECT_EQ(kvGenerics::Hex2CharsToChar('z', '5'), 5);
    EXPECT_TRUE(log.contains("can't convert char z to hex"));
}

TEST(kvGenericsHMS, SplitsSeconds) {
    struct Case {
        int32_t seconds, h, m, s;
    };
    // Hours do not wrap at a day: 90061 is 25 * 3600 + 61. Negative times truncate toward zero, so
    // -61 gives -1 minute and -1 second.
    const Case cases[] = {
        {3725, 1, 2, 5}, {59, 0, 0, 59}, {3600, 1, 0, 0}, {90061, 25, 1, 1}, {-61, 0, -1, -1}};
    for (const Case& c : cases) {
        // No case expects -9, so an output left unwritten would show.
        int32_t h = -9, m = -9, s = -9;
        kvGenerics::ConvertToHMS(c.seconds, h, m, s);
        EXPECT_EQ(h, c.h) << c.seconds;
        EXPECT_EQ(m, c.m) << c.seconds;
        EXPECT_EQ(s, c.s) << c.seconds;
    }
}

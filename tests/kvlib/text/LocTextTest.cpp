/*
 * Checks what kvLoc does with texts once it has a table: lookup, replacements, conditional tags,
 * durations, dates and numbers, along with the helpers for UTF-8 and number formatting. Most tests
 * go through LoadTable, which writes an English table, registers replacements through a hook,
 * loads it and returns the service. The static helpers are tested from tables of cases without a
 * fixture. A second LoadTable or NewLoc call in a test destroys the earlier service, so references
 * to it end there.
 */
#include "kvlib/text/kvLoc.h"
#include "kvlib/text/kvNumberFormat.h"

#include "TextTestEnv.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using texttest::TextFixture;

class kvLocTexts : public TextFixture {
  protected:
    // Loads a one-column English table of (id, text) rows.
    kvLoc& LoadTable(const std::vector<std::pair<std::string, std::string>>& rows,
                     const std::function<void(kvLoc&)>& before = nullptr) {
        // With English as the sole text column, these tests can load in language 0 only.
        std::string csv = "k,id,en\n";
        for (const auto& [id, text] : rows) {
            // Quoting lets ids and texts contain commas. Double quotes are not escaped here, so a
            // row must not contain one.
            csv += ",\"" + id + "\",\"" + text + "\"\n";
        }
        WriteFile("loc/loc.csv", csv);
        kvTest::TestMode = true;
        kvLoc& l = NewLoc();
        l.SetLanguage(0);
        // The hook runs between creation and loading, so replacements are already registered when
        // the table is read.
        if (before) {
            before(l);
        }
        LoadAll();
        return l;
    }
};

// An unknown id yields a visible placeholder and a log entry naming the id, not an empty text.
TEST_F(kvLocTexts, UnknownIdsGiveThePlaceholder) {
    kvLoc& l = LoadTable({{"a", "A"}});
    EXPECT_EQ(l.GetText("zzz"), "--UNKNOWN ID--");
    EXPECT_TRUE(logs.contains("unknown id zzz"));
    // The stored text itself, the same object every time.
    EXPECT_EQ(&l.GetText("a"), &l.GetText("a"));
}

// Each replacement makes one pass, in sorted order and not in order of registration, which is why
// the tests register "{b}" first. "x{a}x" becomes "x{b}x" and then "xBx".
TEST_F(kvLocTexts, ReplacementsRunInAscendingOrderOfTheirSearchText) {
    kvLoc& l = LoadTable({{"forward", "x{a}x"}, {"backward", "y{b}y"}}, [](kvLoc& s) {
        // "{a}" sorts before "{b}": its output is seen by the "{b}" replacement, not the reverse.
        s.AddReplacement("{b}", "B");
        s.AddReplacement("{a}", "{b}");
    });
    EXPECT_EQ(l.GetText("forward"), "xBx");
    EXPECT_EQ(l.GetText("backward"), "yBy");

    // Here the "{a}" pass is over by the time "{b}" produces a new "{a}", so that one stays in the
    // text. The reference l is dead after this call.
    kvLoc& reverse = LoadTable({{"t", "{b}"}}, [](kvLoc& s) {
        s.AddReplacement("{b}", "{a}");
        s.AddReplacement("{a}", "A");
    });
    EXPECT_EQ(reverse.GetText("t"), "{a}");
}

// Registering the same search text again overwrites the earlier entry, so the second hint colour
// is used. Passing true as the last argument wraps the output in a white colour tag. ParseLoc
// applies the same replacements to a string that is not in the table.
TEST_F(kvLocTexts, LaterReplacementWinsAndIconsAreWrappedInWhite) {
    kvLoc& l = LoadTable({{"t", "[hint]go[/hint] {coin}"}}, [](kvLoc& s) {
        s.AddReplacement("[hint]", "<color=#000000>");
        s.AddReplacement("[hint]", "<color=#ffcc00>");
        s.AddReplacement("[/hint]", "</color>");
        s.AddReplacement("{coin}", kvLoc::HexCodePointToUTF8(0x20CB), true);
    });
    EXPECT_EQ(l.GetText("t"), "<color=#ffcc00>go</color> <color=#ffffff>\xE2\x83\x8B</color>");
    EXPECT_EQ(l.ParseLoc("[/hint]"), "</color>");
}

// A tag has the form [key:first:second]; value 0 picks the first variant, while 1 and 3 pick the
// second. Tags of other keys are left for their own call. The scan resumes after the inserted
// text: in "[n:a:[n:b:c]]" the second variant ends at the first ], giving "[n:b:c", and the
// leftover ] makes it look like a tag that is nevertheless not resolved.
TEST(kvLocConditionalReplace, ResolvesTheTagsOfOneKey) {
    struct Case {
        const char* text;
        const char* key;
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {"a[n:one:many]b", "n", 0, "aoneb"},
        {"a[n:one:many]b", "n", 3, "amanyb"},
        {"[n:x:y] and [n:x:y]", "n", 1, "y and y"},
        {"[m:x:y][n:p:q]", "n", 0, "[m:x:y]p"},
        {"no tag", "n", 0, "no tag"},
        {"[n:::]", "n", 1, ":"}, // the first colon ends the first variant, the next ] the second
        // Malformed tags stop the resolution where they are.
        {"[n:one", "n", 0, "[n:one"},
        {"[n:one:two", "n", 1, "[n:one:two"},
        {"[n:a:b] [n:broken", "n", 0, "a [n:broken"},
        // A variant that holds its own key is not resolved again.
        {"[n:[n:x:y]", "n", 0, "[n"},
        {"[n:a:[n:b:c]]", "n", 1, "[n:b:c]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvLoc::ConditionalReplace(c.text, c.key, c.value), c.expected)
            << c.text << " key " << c.key << " value " << c.value;
    }
}

// The cases sit on both sides of each length change: 0x7F and 0x80, 0x7FF and 0x800. For 0x20CB
// the bits split into 2, 3 and 0x0B, giving the bytes E2 83 8B. Code point 0 gives an empty string
// without a log entry, whereas values above 0xFFFF give an empty string and are logged.
TEST(kvLocUtf8, EncodesCodePointsUpToFFFF) {
    engine::LogCapture logs;
    struct Case {
        uint32_t codePoint;
        std::string expected;
    };
    const Case cases[] = {
        {0, ""},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20CB, "\xE2\x83\x8B"},
        {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvLoc::HexCodePointToUTF8(c.codePoint), c.expected) << std::hex << c.codePoint;
    }
    // Has to come before the 0x10000 call, which logs this very message.
    EXPECT_FALSE(logs.contains("unsupported utf8 caracter"));
    EXPECT_EQ(kvLoc::HexCodePointToUTF8(0x10000), "");
    EXPECT_TRUE(logs.contains("unsupported utf8 caracter"));
}

// A period is P, a count and a single unit letter: D, W or M. Counts 0 and 1 take the singular
// text. A missing count, an unknown unit or trailing characters give an empty string, but a count
// that is not a number reads as 0, so "PxW" is "0 week". Counts too large for an int are capped at
// 2147483647.
TEST_F(kvLocTexts, DurationsPickTheSingularOrPluralFormat) {
    kvLoc& l = LoadTable({{"week", "%d week"},
                          {"weeks", "%d weeks"},
                          {"month", "%d month"},
                          {"months", "%d months"},
                          {"day", "%d day"},
                          {"days", "%d days"}});
    struct Case {
        const char* period;
        const char* expected;
    };
    const Case cases[] = {
        {"P1W", "1 week"},
        {"P3D", "3 days"},
        {"P2Y", ""},
        {"P12M", "12 months"},
        {"P0D", "0 day"},
        {"PD", ""},
        {"P", ""},
        {"X3D", ""},
        {"P1D2", ""},
        {"PxW", "0 week"},
        {"P99999999999999D", "2147483647 days"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l.Duration(c.period), c.expected) << c.period;
    }
}

// Months count from 0 while their text ids count from 1, so month 11 reads "month12"; the day is
// printed as passed. The day_mon_order text tells which argument comes first and has to match the
// order of conversions in day_mon.
TEST_F(kvLocTexts, DatesFollowTheLanguagesOrder) {
    std::vector<std::pair<std::string, std::string>> rows = {
        {"month_abbr1", "Jan"}, {"month_abbr12", "Dec"}, {"month1", "January"}, {"month12", "December"}};
    auto withOrder = [&](const char* format, const char* order) {
        auto all = rows;
        all.emplace_back("day_mon", format);
        all.emplace_back("day_mon_order", order);
        return all;
    };
    kvLoc& dayFirst = LoadTable(withOrder("%d %s", "day_mon"));
    EXPECT_EQ(dayFirst.FormatDateDayMon(5, 0), "5 Jan");
    EXPECT_EQ(dayFirst.FormatDateDayMonth(31, 11), "31 December");

    kvLoc& monthFirst = LoadTable(withOrder("%s %d", "mon_day"));
    EXPECT_EQ(monthFirst.FormatDateDayMon(5, 0), "Jan 5");
    std::vector<std::pair<bool, std::string>> asked;
    // The callback can swap an id before it is looked up. It is asked for the month first and the
    // format second, and replacing "month1" with "month12" turns January into December. The order
    // text is not offered to it, and the long month form shares the day_mon format.
    std::string text = monthFirst.FormatDateDayMonth(2, 0, [&](bool isMonth, const std::string& id) {
        asked.emplace_back(isMonth, id);
        return isMonth ? std::string("month12") : id;
    });
    EXPECT_EQ(text, "December 2");
    EXPECT_EQ(asked, (std::vector<std::pair<bool, std::string>>{{true, "month1"}, {false, "day_mon"}}));
}

// Formats come from the table, so a conversion is filled only when the next argument fits it. With
// "Jan" and 5, the first %s takes the month; the second meets a number and stays literal without
// using it up, so %d still gets the 5.
TEST_F(kvLocTexts, TranslatedFormatsCannotReachPastTheirArguments) {
    kvLoc& l = LoadTable({{"day_mon", "%s %s %n %d%% %"},
                          {"day_mon_order", "mon_day"},
                          {"month_abbr1", "Jan"},
                          {"days", "%s%s%s%s days %x"}});
    EXPECT_EQ(l.FormatDateDayMon(5, 0), "Jan %s %n 5% %");
    EXPECT_EQ(l.Duration("P3D"), "%s%s%s%s days 3");
}

TEST_F(kvLocTexts, NumbersFollowTheLanguageThroughTheFormatter) {
    kvTest::TestMode = true;
    // The French column must be in the header even without rows, or loading would fall back to
    // English and the decimal comma would be lost.
    WriteFile("loc/loc.csv", "k,id,en,fr\n");
    kvLoc& french = NewLoc();
    french.SetLanguage(2);
    LoadAll();
    EXPECT_EQ(french.FormatNumber(1.5f, 2), "1,50");
    kvLoc& english = NewLoc();
    english.SetLanguage(0);
    LoadAll();
    EXPECT_EQ(english.FormatNumber(1.5f, 2), "1.50");
    // FormatForCurrentLanguage takes no language and follows the live service, English by now.
    // 2.25 is exact in binary, and the tie rounds to the even digit, giving 2.2.
    EXPECT_EQ(kvNumberFormat::FormatForCurrentLanguage(2.25f, 1), "2.2");
    // The formatter is static and outlives the service; the fixture's TearDown removes it. Once
    // set, it receives the value and the decimals unchanged.
    kvLoc::SetNumberFormatter([](float value, int decimals) {
        return "platform " + std::to_string(static_cast<int>(value)) + "/" + std::to_string(decimals);
    });
    EXPECT_EQ(english.FormatNumber(7.9f, 3), "platform 7/3");
}

// Decimals are limited to the range 0 to 9: -3 prints none and 40 prints nine. Thousands are not
// grouped, and an unknown language uses a point. 2.5 without decimals is a tie and rounds to the
// even 2.
TEST(kvNumberFormatTable, FixedDecimalsAndTheLanguagesSeparator) {
    struct Case {
        float value;
        int decimals;
        int32_t language;
        const char* expected;
    };
    const Case cases[] = {
        {3.14159f, 2, 0, "3.14"}, {3.14159f, 2, 2, "3,14"},
        {-0.5f, 1, 4, "-0,5"},    {1234567.0f, 0, 2, "1234567"},
        {2.5f, 0, 0, "2"},        {0.125f, 3, 21, "0.125"},
        {1.0f, -3, 2, "1"},       {1.0f, 40, 0, "1.000000000"},
        {10.0f, 1, 99, "10.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvNumberFormat::Format(c.value, c.decimals, c.language), c.expected)
            << c.value << " decimals " << c.decimals << " language " << c.language;
    }
}

} // namespace

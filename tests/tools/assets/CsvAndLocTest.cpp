/*
 * Checks the CSV reader and writer and the localization table's validation of its rows. Cells
 * strips parsed rows down to their strings so that a whole parse compares in one expression.
 * Problems puts a header before the given rows, loads them into a fresh table and hands back the
 * messages collected. The error cases look for a fragment anywhere among those messages, so one
 * bad row may raise further ones.
 */
#include "tools/assets/lib/CsvTable.h"
#include "tools/assets/lib/LocTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace assets {
namespace {

std::vector<std::vector<std::string>> Cells(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    for (const CsvRow& r : ParseCsv(text))
        out.push_back(r.cells);
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(Csv, FollowsTheGameDialect) {
    EXPECT_EQ(Cells("a,\"b,\"\"c\"\"\",d\n"), (Rows{{"a", "b,\"c\"", "d"}}));
    EXPECT_EQ(Cells("x,\"two\nlines\"\ny,z"), (Rows{{"x", "two\nlines"}, {"y", "z"}}));
    // A blank line is a row with one empty cell, while the line end after the last row adds no
    // row.
    EXPECT_EQ(Cells("a\r\n\r\nb\n"), (Rows{{"a"}, {""}, {"b"}}));
    // A quote still open at the end of the text drops its own row; the finished row before it
    // stays.
    EXPECT_EQ(Cells("a\n\"open"), (Rows{{"a"}}));
    // A quote may open and close in mid-cell, and a comma between the two is text.
    EXPECT_EQ(Cells("ab\"c,d\"e\n"), (Rows{{"abc,de"}}));
}

TEST(Csv, QuotesOnlyWhenNeeded) {
    EXPECT_EQ(CsvCell("plain"), "plain");
    EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvCell("say \"hi\"\n"), "\"say \"\"hi\"\"\n\"");
    EXPECT_EQ(Cells(CsvCell("x,\"y\"\nz") + "\n"), (Rows{{"x,\"y\"\nz"}}));
}

std::string Header() {
    std::string h = "note,id";
    for (const std::string& l : LOC_LANGUAGES)
        h += "," + l;
    return h + "\n";
}

std::vector<std::string> Problems(const std::string& rows, const std::string& header = Header()) {
    LocTable t;
    std::vector<std::string> problems;
    t.Load(header + rows, "loc.csv", &problems);
    return problems;
}

TEST(LocTable, AcceptsWellFormedTexts) {
    // Row c has its placeholders in another order in the second language and still passes. The
    // last row has an empty id and is skipped.
    EXPECT_TRUE(Problems(",a,Tap <hint>here</hint>.,Touche <hint>ici</hint>.\n"
                         ",b,\"<hours> h, %d\",\"<hours> h, %d\"\n"
                         ",c,%s %d,%d %s\n"
                         ",d,<iconok> ok,<iconok> ok\n"
                         ",,ignored\n")
                    .empty());
}

struct LocBad {
    const char* rows;
    const char* fragment;
};

class LocTableErrors : public testing::TestWithParam<LocBad> {};

TEST_P(LocTableErrors, AreReportedWithTheirLine) {
    const auto problems = Problems(GetParam().rows);
    // The failure message below reads problems[0], so an empty list has to stop the test here.
    ASSERT_FALSE(problems.empty());
    const bool found = std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.find(GetParam().fragment) != std::string::npos;
    });
    EXPECT_TRUE(found) << problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocTableErrors,
    testing::Values(LocBad{",a,x,y\n,a,z,w\n", "loc.csv:3: id 'a' repeats line 2"},
                    LocBad{",a,<hint><role>x</role></hint>,y\n", "colour spans do not nest"},
                    LocBad{",a,<hint><iconok></hint>,y\n", "icon <iconok> inside <hint>"},
                    LocBad{",a,<hint>x,y\n", "<hint> is never closed"},
                    LocBad{",a,x</act>,y\n", "unknown tag </act>"},
                    LocBad{",a,<bold>x,y\n", "unknown tag <bold>"}, LocBad{",a,one\\ntwo,y\n", "literal \\n"},
                    LocBad{",a,%d days,jours\n", "'a' (fr): printf placeholders differ"},
                    LocBad{",a,<levels> to go,encore\n", "'a' (fr): <...> placeholders differ"},
                    LocBad{",a,x,\xC3\x28\n", "invalid UTF-8 at byte 0"}));

TEST(LocTable, HeaderMustListTheLanguagesInOrder) {
    const auto problems = Problems(",a,x,y\n", "note,id,en,de\n");
    ASSERT_FALSE(problems.empty());
    // Header cells count from 0: note, id, en, then the wrong de at 3.
    EXPECT_EQ(problems[0], "loc.csv:1: header cell 3 is 'de', expected 'fr'");
}

} // namespace
} // namespace assets

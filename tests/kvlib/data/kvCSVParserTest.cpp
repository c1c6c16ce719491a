/*
 * Runs small CSV texts through the parser and compares every row it delivers with the expected
 * cells. A recording subclass collects the rows as the parser calls back, mostly from in-memory
 * text and once from a file on disk. The tables pin down when a line feed ends a row and when it
 * belongs to a cell.
 */
#include "kvlib/data/kvCSVParser.h"

#include "tests/kvlib/data/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

class RecordingParser : public kvCSVParser {
  public:
    void ReadLine(int row, std::vector<std::string>& cells) override {
        // The size is compared before the push, so it equals the index of the row that is
        // arriving.
        EXPECT_EQ(row, static_cast<int>(rows.size())) << "rows arrive in order, numbered from 0";
        rows.push_back(cells);
    }
    Rows rows;
};

Rows Parse(const std::string& text) {
    RecordingParser parser;
    parser._Load(text);
    return parser.rows;
}

struct CsvCase {
    const char* name;
    std::string text;
    Rows expected;
};

} // namespace

TEST(kvCSVParser, QuotingAndRowRules) {
    // Outside quotes a line feed ends the row; inside quotes it is data. So in the unterminated
    // case the second line feed and everything up to the end of the text belong to an open cell,
    // and only {"a", "b"} is delivered.
    const CsvCase cases[] = {
        {"plain cells", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"quoted comma and doubled quotes",
         "x,\"he said \"\"hi, there\"\"\",y\n",
         {{"x", "he said \"hi, there\"", "y"}}},
        {"quoted line feed stays in one cell",
         "id,\"line1\nline2\"\nnext\n",
         {{"id", "line1\nline2"}, {"next"}}},
        {"no final line feed still delivers the last row", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"blank line inside is a row of one empty cell", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"carriage returns vanish, even inside quotes", "a,b\r\n\"c\r\nd\"\r\n", {{"a", "b"}, {"c\nd"}}},
        {"a quote may open mid-cell", "ab\"c,d\"e,f\n", {{"abc,de", "f"}}},
        {"empty cells are kept", ",,\n", {{"", "", ""}}},
        {"quoted empty cell", "\"\",x\n", {{"", "x"}}},
        {"open quote swallows the last row", "a,b\nc,\"unterminated\nmore", {{"a", "b"}}},
        {"empty text gives no row", "", {}},
        {"lone line feed is one empty row", "\n", {{""}}},
    };
    for (const CsvCase& c : cases) {
        EXPECT_EQ(Parse(c.text), c.expected) << c.name;
    }
}

// Cells are not limited to a fixed buffer: long cells arrive whole, quoted or not.
TEST(kvCSVParser, CellsLongerThan1023BytesArriveWhole) {
    const std::string longCell(5000, 'x');
    // This is the form inside the quotes: the doubled quote counts as one, so 5004 bytes of text
    // become a 5003-byte cell.
    std::string quotedLong = std::string(3000, 'q') + ",\n\"\"" + std::string(2000, 'r');
    Rows rows = Parse("id," + longCell + ",\"" + quotedLong + "\"\nafter\n");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][1], longCell);
    EXPECT_EQ(rows[0][2], std::string(3000, 'q') + ",\n\"" + std::string(2000, 'r'));
    EXPECT_EQ(rows[1], std::vector<std::string>{"after"});
}

TEST(kvCSVParser, LoadReadsAFileAndAMissingFileGivesNoRow) {
    TempDirectory dir;
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("a,\"b,c\"\n", dir.File("t.csv")));
    RecordingParser parser;
    parser.Load(dir.File("t.csv"));
    EXPECT_EQ(parser.rows, (Rows{{"a", "b,c"}}));

    // A second parser is needed because the first one still holds its row.
    RecordingParser missing;
    missing.Load(dir.File("absent.csv"));
    EXPECT_TRUE(missing.rows.empty());
}

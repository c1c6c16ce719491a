/*
 * Checks how a table of translations becomes a map from text id to text for one language. Each
 * file test writes a small CSV into a temporary directory, loads it with a new parser and inspects
 * the map and, in some cases, the language that Load reports. The header decides whether the
 * wanted language is present, and English is the fallback. The last test needs no file and checks
 * the static tables that link language numbers, columns and id strings.
 */
#include "kvlib/data/kvTextCSVParser.h"

#include "tests/kvlib/data/TempDirectory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// These are language numbers, not column numbers: English is 0 but sits in column 2, and Dutch is
// 6 but sits in column 12.
constexpr int32_t ENGLISH = 0;
constexpr int32_t FRENCH = 2;
constexpr int32_t GERMAN = 4;
constexpr int32_t DUTCH = 6;
constexpr int32_t UNLISTED = 10;

// Column 0 is free for notes, column 1 holds the text id, and translations start at column 2.
const char* HEADER = ",id,en,fr,it,de,es,pt,ru,ja,zh,ko,nl,tr,no,da,pl,th\n";

class kvTextCSVParserFile : public ::testing::Test {
  protected:
    // Each call replaces the same file, so a loop can write one variant after another. The check
    // is an EXPECT because gtest's fatal ASSERT macros can't be used in a function that returns a
    // value.
    std::string Write(const std::string& content) {
        std::string path = _dir.File("loc.csv");
        EXPECT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(content, path));
        return path;
    }
    TempDirectory _dir;
};

} // namespace

TEST_F(kvTextCSVParserFile, LoadsTheColumnOfTheLanguage) {
    std::string path = Write(std::string(HEADER) + "note,hello,Hello,Bonjour,Ciao,Hallo,,,,,,,Hoi\n" +
                             ",bye,Bye,Au revoir\n");
    struct Case {
        int32_t language;
        const char* hello;
        const char* bye;
    };
    // The "bye" row ends after the French cell in column 3, so German in column 5 and Dutch in
    // column 12 find nothing there.
    const Case cases[] = {{ENGLISH, "Hello", "Bye"},
                          {FRENCH, "Bonjour", "Au revoir"},
                          {GERMAN, "Hallo", ""},
                          {DUTCH, "Hoi", ""}};
    for (const Case& c : cases) {
        std::map<std::string, std::string> texts;
        kvTextCSVParser parser(false);
        EXPECT_EQ(parser.Load(c.language, path, &texts), c.language);
        EXPECT_EQ(texts["hello"], c.hello) << "language " << c.language;
        // A row without a cell in the column gives an empty text.
        EXPECT_EQ(texts["bye"], c.bye) << "language " << c.language;
    }
}

TEST_F(kvTextCSVParserFile, HeaderWithoutTheLanguageFallsBackToEnglish) {
    // French belongs in column 3. The first header has no such column and the second has "es"
    // there, so taking the cell by position alone would wrongly give "Hola".
    for (const char* header : {",id,en\n", ",id,en,es\n"}) {
        std::string path = Write(std::string(header) + ",hello,Hello,Hola\n");
        std::map<std::string, std::string> texts;
        kvTextCSVParser parser(false);
        EXPECT_EQ(parser.Load(FRENCH, path, &texts), ENGLISH) << header;
        EXPECT_EQ(parser.GetColumn(), 2);
        EXPECT_EQ(texts["hello"], "Hello");
    }
}

TEST_F(kvTextCSVParserFile, LanguageWithoutAColumnUsesTheEnglishColumn) {
    std::string path = Write(std::string(HEADER) + ",hello,Hello,Bonjour\n");
    std::map<std::string, std::string> texts;
    kvTextCSVParser parser(false);
    parser.Load(UNLISTED, path, &texts);
    EXPECT_EQ(texts["hello"], "Hello");
}

TEST_F(kvTextCSVParserFile, SkipsEmptyIdsAndLaterRowsReplaceEarlierOnes) {
    // The first row has an empty id and the third has no id cell at all. Comparing the whole map
    // also shows that neither left a stray key.
    std::string path = Write(std::string(HEADER) + ",,orphan\n,a,first\nonly one cell\n,a,second\n");
    std::map<std::string, std::string> texts;
    kvTextCSVParser parser(false);
    parser.Load(ENGLISH, path, &texts);
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"a", "second"}}));
}

TEST_F(kvTextCSVParserFile, LongestModeTakesTheLongestTranslationAmongTheWideLanguages) {
    // Columns: en, fr, it, de, es, pt, ru(8, ignored by the mode), ...
    std::string path =
        Write(std::string(HEADER) + ",t,ab,abc,a,abcdefg,ab,a,abcdefghijkl\n" + ",day_mon_order,mon_day\n");
    std::map<std::string, std::string> texts;
    kvTextCSVParser parser(true);
    parser.Load(ENGLISH, path, &texts);
    // The German text has 7 letters and wins, although the Russian one in column 8 has 12.
    EXPECT_EQ(texts["t"], "abcdefg");
    // The file says "mon_day", so this value comes from the parser's longest mode and not from a
    // cell.
    EXPECT_EQ(texts["day_mon_order"], "day_mon");
}

TEST_F(kvTextCSVParserFile, FilterIsAppliedToEveryText) {
    std::string path = Write(std::string(HEADER) + ",t,x\n");
    std::map<std::string, std::string> texts;
    kvTextCSVParser parser(false);
    // The filter is set before Load because the texts are already filtered when Load returns.
    parser.SetTextFilter([](const std::string& text) { return "[" + text + "]"; });
    parser.Load(ENGLISH, path, &texts);
    EXPECT_EQ(texts["t"], "[x]");
}

TEST(kvTextCSVParserTable, ColumnsAndIdsOfTheLanguages) {
    EXPECT_EQ(kvTextCSVParser::ColumnOfLanguage(ENGLISH), 2);
    EXPECT_EQ(kvTextCSVParser::ColumnOfLanguage(21), 17);
    EXPECT_EQ(kvTextCSVParser::ColumnOfLanguage(UNLISTED), 2);
    EXPECT_STREQ(kvTextCSVParser::IdOfLanguage(FRENCH), "fr");
    EXPECT_STREQ(kvTextCSVParser::IdOfLanguage(UNLISTED), "en");
    // Every listed language's column holds its id in the standard header.
    std::vector<std::string> header = {"",   "id", "en", "fr", "it", "de", "es", "pt", "ru",
                                       "ja", "zh", "ko", "nl", "tr", "no", "da", "pl", "th"};
    // The language numbers have gaps, such as 10 and 12, so a column can't be computed by adding a
    // fixed offset.
    for (int32_t language : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 20, 21}) {
        EXPECT_EQ(header[static_cast<size_t>(kvTextCSVParser::ColumnOfLanguage(language))],
                  kvTextCSVParser::IdOfLanguage(language))
            << language;
    }
}

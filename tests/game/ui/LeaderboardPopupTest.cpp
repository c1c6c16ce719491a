#include "game/ui/LeaderboardPopup.h"

#include "game/online/DailyBoards.h"
#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Row = LeaderboardPopup::Row;

// `count` players ranked 1 to count, the player's own row at `mine` (0: not on the board).
std::vector<Row> Board(int count, int mine) {
    std::vector<Row> rows;
    for (int rank = 1; rank <= count; ++rank)
        rows.push_back({rank, "p" + std::to_string(rank), std::to_string(rank * 100), rank == mine});
    return rows;
}

// "rank name" per shown row, "*" after the player's own, "..." for the gap.
std::vector<std::string> Shown(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& row : LeaderboardPopup::Visible(rows))
        out.push_back(row.rank == 0 ? "..." : std::to_string(row.rank) + (row.mine ? "*" : ""));
    return out;
}

TEST(LeaderboardPopup, ShowsTheTopRowsAndAlwaysThePlayersOwn) {
    struct Case {
        int count, mine;
        std::vector<std::string> shown;
    } cases[] = {
        {3, 2, {"1", "2*", "3"}},
        {0, 0, {}},
        {12, 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10*"}},
        // Far down: the tenth row gives way to the gap mark, then the player's row.
        {14, 14, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "...", "14*"}},
        {14, 11, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "...", "11*"}},
        {14, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(Board(c.count, c.mine)), c.shown) << c.count << " rows, mine " << c.mine;
}

// The game's font and English texts, so that names are measured as the player sees them.
class LeaderboardPopupNames : public ::testing::Test {
  protected:
    void SetUp() override {
        if (canvastest::DataDir().empty()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({canvastest::DataDir() + "/"});
        ASSERT_TRUE(canvastest::LoadGameData());
        loc = canvastest::LoadedLoc(0);
        ASSERT_TRUE(loc);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        engine::AutoreleasePool::getInstance().drain();
        loc.reset();
        engine::FontAtlasCache::getInstance().reset();
        canvastest::UnloadGameData();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    std::vector<std::string> savedPaths;
    std::unique_ptr<kvLoc> loc;
};

// Names as a board file may hold them: each shows whole when it fits its column, else its
// longest start that fits with the dots, however long the name (whole UTF-8 letters only).
TEST_F(LeaderboardPopupNames, ANameIsCutToItsColumnWhateverItsLength) {
    const struct {
        const char* name;
        std::string player;
        bool whole;
    } cases[] = {
        {"a short name", "Zoé", true},
        // A name as wide as the longer ones players have, beside a time of minutes and tenths.
        {"a name of two words and a number", "Patient Quail 12", true},
        {"twelve thousand letters", std::string(12000, 'W'), false},
        {"thirty thousand letters", std::string(30000, 'W'), false},
        {"thirty thousand narrow letters", std::string(30000, 'i'), false},
        {"two-byte letters",
         [] {
             std::string text;
             for (int i = 0; i < 5000; ++i)
                 text += "é";
             return text;
         }(),
         false},
    };
    for (const auto& c : cases) {
        kvUILayoutableNode* node = LeaderboardPopup::CreateNode("Today", {{1, c.player, "0:04.8", true}});
        ASSERT_NE(node, nullptr) << c.name;
        engine::Node* line = node->getChildByName("mine");
        ASSERT_NE(line, nullptr) << c.name;
        auto* label = dynamic_cast<kvUILayoutableLabel*>(line->getChildByName("name"));
        ASSERT_NE(label, nullptr) << c.name;
        const std::string shown = label->getString();
        EXPECT_LE(label->getContentSize().width, LeaderboardPopup::NameWidth("0:04.8")) << c.name;
        if (c.whole) {
            EXPECT_EQ(shown, c.player) << c.name;
            continue;
        }
        ASSERT_GT(shown.size(), 3u) << c.name;
        const std::string start = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(shown.substr(start.size()), "...") << c.name;
        EXPECT_EQ(c.player.compare(0, start.size(), start), 0) << c.name;
        // One letter more would not fit.
        const size_t next =
            start.size() + (static_cast<unsigned char>(c.player[start.size()]) >= 0xC0 ? 2 : 1);
        kvUILayoutableLabel* longer = kvUILayoutableLabel::create(c.player.substr(0, next) + "...");
        ASSERT_NE(longer, nullptr);
        EXPECT_GT(longer->getContentSize().width, LeaderboardPopup::NameWidth("0:04.8")) << c.name;
        engine::AutoreleasePool::getInstance().drain();
    }
}

TEST(LeaderboardPopup, TimesInMinutesSecondsAndTenths) {
    struct Case {
        uint64_t ms;
        const char* text;
    } cases[] = {{0, "0:00.0"}, {4883, "0:04.8"}, {59999, "0:59.9"}, {60000, "1:00.0"}, {3723456, "62:03.4"}};
    for (const Case& c : cases)
        EXPECT_EQ(LeaderboardPopup::FormatTime(c.ms), c.text) << c.ms;
}

TEST(DailyBoards, OneBoardADayAndTimesInWholeMilliseconds) {
    EXPECT_EQ(DailyBoards::DayId({2026, 12, 26}), "daily-2026-12-26");
    EXPECT_EQ(DailyBoards::DayId({2027, 1, 2}), "daily-2027-01-02");
    EXPECT_NE(DailyBoards::DayId({2026, 12, 26}), DailyBoards::STREAK_ID);
    struct Case {
        float seconds;
        uint64_t ms;
    } cases[] = {{4.8833f, 4883}, {0.0f, 0}, {-1.0f, 0}, {61.25f, 61250}};
    for (const Case& c : cases)
        EXPECT_EQ(DailyBoards::TimeScore(c.seconds), c.ms) << c.seconds;
    // A board's score reads as a time, the streak board's as a count.
    EXPECT_EQ(DailyBoards::FormatScore("daily-2026-12-26", 4883), "0:04.8");
    EXPECT_EQ(DailyBoards::FormatScore(DailyBoards::STREAK_ID, 3), "3");
}

} // namespace

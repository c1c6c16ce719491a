// The names the game server draws, laid out by the game's leaderboard in the game's own font: every
// one must show whole beside the longest time a day's board can hold, or two players read as the
// same "Bright Otter ...".
#include "game/ui/LeaderboardPopup.h"
#include "server/api/DailyCheck.h"
#include "server/api/NameGenerator.h"
#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

float Width(const std::string& text) {
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(text);
    return label ? label->getContentSize().width : -1;
}

// The widest of these times as the board writes them.
std::string WidestTime(const std::vector<uint64_t>& times) {
    std::string best;
    for (uint64_t ms : times)
        if (best.empty() || Width(LeaderboardPopup::FormatTime(ms)) > Width(best))
            best = LeaderboardPopup::FormatTime(ms);
    return best;
}

// The time of a day's board that leaves a name the least room, up to the longest the server takes:
// the widest minutes first, then the widest seconds and tenths within them.
std::string WidestDayTime() {
    const uint64_t cap = DailyCheck::MAX_MS;
    std::vector<uint64_t> minutes{cap};
    for (uint64_t end = 59'900; end <= cap; end += 60'000)
        minutes.push_back(end);
    const std::string longest = WidestTime(minutes);
    const uint64_t minute = std::stoull(longest) * 60'000;
    std::vector<uint64_t> within;
    for (uint64_t ms = minute; ms < minute + 60'000 && ms <= cap; ms += 100)
        within.push_back(ms);
    return WidestTime(within);
}

// The widest of the numbers 1 to `highest`.
std::string WidestNumber(uint32_t highest) {
    std::string best;
    for (uint32_t n = 1; n <= highest; ++n)
        if (best.empty() || Width(std::to_string(n)) > Width(best)) best = std::to_string(n);
    return best;
}

// The game's font, loaded as the language's texts load it.
class DrawnNamesFit : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (canvastest::DataDir().empty()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({canvastest::DataDir() + "/"});
        ASSERT_TRUE(canvastest::LoadGameData());
        loc = canvastest::LoadedLoc(kvLoc::GetLanguageAsType(GetParam()));
        ASSERT_TRUE(loc);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        engine::AutoreleasePool::getInstance().drain();
        loc.reset();
        canvastest::UnloadGameData();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    std::vector<std::string> savedPaths;
    std::unique_ptr<kvLoc> loc;
};

TEST_P(DrawnNamesFit, EveryNameShowsWholeBesideTheLongestTime) {
    const std::string time = WidestDayTime();
    const float room = LeaderboardPopup::NameWidth(time);
    ASSERT_GT(Width(time), 0) << "the font did not load";
    const names::WordLists& words = names::Words(GetParam());
    const std::string number = WidestNumber(words.highestNumber);
    std::string widest;
    std::vector<std::string> cut;
    for (const char* first : words.first)
        for (const char* second : words.second) {
            const std::string name = std::string(first) + " " + second + " " + number;
            const float width = Width(name);
            if (width > room) cut.push_back(name + " (" + std::to_string(static_cast<int>(width)) + ")");
            if (widest.empty() || width > Width(widest)) widest = name;
        }
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(cut.empty()) << cut.size() << " names wider than the " << room << " pixels beside " << time
                             << ", the first: " << cut.front();

    // The widest as the board shows it, beside that time.
    kvUILayoutableNode* node = LeaderboardPopup::CreateNode("Today", {{1, widest, time, true}});
    ASSERT_NE(node, nullptr);
    engine::Node* line = node->getChildByName("mine");
    ASSERT_NE(line, nullptr);
    auto* label = dynamic_cast<kvUILayoutableLabel*>(line->getChildByName("name"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), widest) << "beside " << time;
}

INSTANTIATE_TEST_SUITE_P(Languages, DrawnNamesFit, ::testing::Values("en", "fr"));

} // namespace
} // namespace e2e

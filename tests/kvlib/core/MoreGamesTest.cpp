/*
 * Checks the list of other games that can be promoted: how it is built, searched, picked from at
 * random and launched. The fixture names the running game "qrn" and replaces the URL opener with
 * one that records links, so a launch can be followed from the id to the opened link and the
 * analytics event. Install must come before the list is used, since it fills the list and drops
 * the running game.
 */
#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvMoreGames.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/data/kvRandom.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

struct Reported {
    std::string name, key, value;
};

// Registers itself as the analytics instance for its own lifetime, so events are recorded just in
// tests that create one.
class RecordingReporter : public kvAnalyticsReporter {
  public:
    RecordingReporter() { _SetInstance(this); }
    ~RecordingReporter() override { _SetInstance(nullptr); }
    void ReportEvent(const std::string& name, const std::string& key, const std::string& value) override {
        events.push_back({name, key, value});
    }
    std::vector<Reported> events;
};

class MoreGamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kvGenerics::SetGameInfo("qrn", "and", "test.package");
        // The opener captures this fixture, so TearDown replaces it with an empty one before the
        // fixture is destroyed.
        kvGenerics::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        kvGenerics::SetURLOpener({});
        kvGenerics::SetGameInfo("", "", "");
    }

    static std::vector<std::string> Ids(const kvMoreGames& games) {
        std::vector<std::string> ids;
        for (const kvMoreGame& game : games.GetGames())
            ids.push_back(game.GetId());
        return ids;
    }

    std::vector<std::string> opened;
};

TEST_F(MoreGamesTest, InstallKeepsTheOrderAndDropsOnlyThisGame) {
    struct Case {
        std::vector<std::string> ids;
        std::vector<std::string> expected;
    };
    // Order is kept, and a list that is empty or holds just the running game ends up empty.
    const Case cases[] = {
        {{"abc", "qrn", "def"}, {"abc", "def"}},
        {{"qrn", "abc", "qrn"}, {"abc", "qrn"}}, // only the first own entry goes
        {{"abc", "def"}, {"abc", "def"}},
        {{"qrn"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        kvMoreGames games(c.ids);
        games.Install();
        EXPECT_EQ(Ids(games), c.expected);
        // A second install starts again from the configured list.
        games.Install();
        EXPECT_EQ(Ids(games), c.expected);
    }
}

TEST_F(MoreGamesTest, TheMakersListHoldsFiveGamesAndThisOneIsNotOffered) {
    ASSERT_EQ(kvMoreGames::GAME_IDS.size(), 5u);
    for (const std::string& id : kvMoreGames::GAME_IDS)
        EXPECT_EQ(id.size(), 3u) << id;
    kvMoreGames games;
    games.Install();
    // The running game is one of the five listed ids, which leaves four.
    EXPECT_EQ(games.GetGames().size(), 4u);
    EXPECT_EQ(games.GetGame("qrn"), nullptr);

    // The fixed seed makes the draws the same on each run, and 200 draws are ample for four games
    // to turn up at least once.
    kvRandom::Global.Seed(1234);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const kvMoreGame* game = games.GetRandomGame();
        ASSERT_NE(game, nullptr);
        EXPECT_NE(game->GetId(), "qrn");
        seen.insert(game->GetId());
    }
    EXPECT_EQ(seen.size(), games.GetGames().size());
}

TEST_F(MoreGamesTest, RandomPickFollowsTheGlobalGenerator) {
    kvMoreGames games({"aaa", "bbb", "ccc"});
    games.Install();
    kvRandom::Global.Seed(77);
    kvRandom copy(77);
    // The copy has the same seed and so yields the same numbers. A pick must draw exactly one
    // number and take it modulo the list size; an extra draw would set the two sequences apart.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(games.GetRandomGame(), &games.GetGames()[copy.ExtractNumber() % 3]);
}

TEST_F(MoreGamesTest, GetGameFindsByIdOnly) {
    kvMoreGames games({"abc", "def"});
    games.Install();
    ASSERT_NE(games.GetGame("def"), nullptr);
    EXPECT_EQ(games.GetGame("def")->GetId(), "def");
    // An id must match in full, so the beginning of "def" finds nothing.
    EXPECT_EQ(games.GetGame("de"), nullptr);
    EXPECT_EQ(games.GetGame(""), nullptr);
}

TEST_F(MoreGamesTest, AnEmptyListOffersNothingToPromote) {
    kvMoreGames games({"qrn"});
    games.Install();
    EXPECT_TRUE(games.IsEmpty());
    EXPECT_EQ(games.GetRandomGame(), nullptr);
    // The game's own id was dropped by Install, so it cannot be launched: the call returns false
    // and no link is opened.
    EXPECT_FALSE(games.LaunchGame("qrn"));
    EXPECT_TRUE(opened.empty());
}

TEST_F(MoreGamesTest, LaunchReportsAndOpensTheShareLink) {
    RecordingReporter reporter;
    kvMoreGames games({"abc", "def"});
    games.Install();

    EXPECT_TRUE(games.LaunchGame("def"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], kvGenerics::ShareURL("def"));
    EXPECT_NE(opened[0].find("def"), std::string::npos);
    ASSERT_EQ(reporter.events.size(), 1u);
    EXPECT_EQ(reporter.events[0].name, "othergamead");
    EXPECT_EQ(reporter.events[0].key, "info");
    EXPECT_EQ(reporter.events[0].value, "def");

    // An id that is not in the list is neither opened nor reported, so both counts stay at one.
    EXPECT_FALSE(games.LaunchGame("xyz"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(reporter.events.size(), 1u);
}

// No reporter is created here; the missing analytics instance must not stop the link from opening.
TEST_F(MoreGamesTest, LaunchWithoutAnalyticsStillOpens) {
    kvMoreGames games({"abc"});
    games.Install();
    EXPECT_TRUE(games.LaunchGame("abc"));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(MoreGamesTest, ASecondServiceIsLoggedAndReplacesTheFirst) {
    engine::LogCapture log;
    kvMoreGames first(std::vector<std::string>{});
    EXPECT_EQ(kvMoreGames::Get(), &first);
    {
        // The newer service takes over Get() as soon as it is built. When it is destroyed the
        // instance becomes null and does not go back to the first one, which still exists.
        kvMoreGames second(std::vector<std::string>{});
        EXPECT_TRUE(log.contains("already singleton"));
        EXPECT_EQ(kvMoreGames::Get(), &second);
    }
    EXPECT_EQ(kvMoreGames::Get(), nullptr);
}

TEST_F(MoreGamesTest, AMissingPromotionFrameGivesAnEmptySprite) {
    engine::LogCapture log;
    kvMoreGame game("zzz");
    // The caller gets a sprite even when its picture is missing, so it need not test for null. The
    // log names the frame, which is built from the id: "zzz" gives "ad_zzz.png".
    EXPECT_NE(game.CreateSprite(), nullptr);
    EXPECT_TRUE(log.contains("ad_zzz.png"));
}

} // namespace

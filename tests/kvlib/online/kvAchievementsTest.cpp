/*
 * Checks achievements and leaderboards against the desktop account, whose callbacks run only when
 * a test runs a frame. The achievement list is parsed from JSON and given to the service, which
 * fetches the platform's state once it has both the list and a connection, and writes that state
 * into the list's own entries. Unlocks, steps, scores and opened screens are then read back from
 * the account's records. Misuse is expected to be logged and not to stop the caller.
 */
#include "OnlineTestSupport.h"

#include "kvlib/data/kvFileFormat.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/online/kvAchievements.h"
#include "kvlib/online/kvAchievementsData.h"
#include "kvlib/online/kvLeaderboards.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Covers the parser's cases: two entries share an id but have different platform ids, one has
// steps and parameters, and the last lacks a platform id and is dropped, which leaves three.
constexpr const char* LIST = R"([
    {"id": "first_win", "gp_id": "GP_WIN"},
    {"id": "ten_levels", "gp_id": "GP_TEN", "steps": 10, "params": {"size": "2x3", "n": "x"}},
    {"id": "first_win", "gp_id": "GP_WIN_TOO"},
    {"id": "broken"}
])";

// A signed-in desktop account, the connection, and the achievements over the list above.
class kvAchievementsTest : public online_test::GPGFixture {
  protected:
    void SetUp() override {
        GPGFixture::SetUp();
        Start();
        // Start only begins the silent sign-in. In manual mode its answer waits until a frame runs
        // the account's callbacks, so the connected state can't be expected earlier.
        Frame();
        ASSERT_EQ(gpg->GetState(), kvGPGConnectionState::CONNECTED);
        achievements = std::make_unique<kvAchievements>();
        // The list is parsed but not yet given to the service, so each test chooses when, or
        // whether, to call SetData.
        ASSERT_TRUE(data.Parse(LIST));
    }
    void TearDown() override {
        // The service goes first, while the connection it works over still exists; the base class
        // then takes that down.
        achievements.reset();
        GPGFixture::TearDown();
    }
    // Returns a reference into the list itself, so tests see what the service writes there and can
    // compare addresses. An index past the end throws.
    kvAchievement& Entry(size_t index) { return data.GetAchievements().at(index); }
    // The account's answers and the connection's update come first, so the service's update
    // already sees what arrived in this frame.
    void AllFrame() {
        Frame();
        achievements->Update(0);
    }

    kvAchievementsData data;
    std::unique_ptr<kvAchievements> achievements;
};

} // namespace

TEST_F(kvAchievementsTest, ParsesEntriesInFileOrderAndSkipsThoseWithoutIds) {
    ASSERT_EQ(data.GetAchievements().size(), 3u);
    EXPECT_EQ(Entry(0).id, "first_win");
    EXPECT_EQ(Entry(0).steps, -1);
    EXPECT_EQ(Entry(1).gp_id, "GP_TEN");
    EXPECT_EQ(Entry(1).steps, 10);
    EXPECT_EQ(Entry(1).params, (std::map<std::string, std::string>{{"n", "x"}, {"size", "2x3"}}));
    EXPECT_EQ(Entry(2).gp_id, "GP_WIN_TOO");
    for (const kvAchievement& entry : data.GetAchievements()) {
        EXPECT_FALSE(entry.unlocked);
        EXPECT_FALSE(entry.platformDataLoaded);
        EXPECT_EQ(entry.currentSteps, 0);
    }
}

TEST_F(kvAchievementsTest, ATextThatIsNotAnArrayGivesAnEmptyList) {
    const std::string texts[] = {
        "{\"a\": {\"id\": \"x\", \"gp_id\": \"y\"}}", "[", "", "\xff\xfe", std::string(5000, '['),
        "[{\"id\":" + std::string(3000, '{')};
    for (const std::string& text : texts) {
        // The list still holds the three entries from SetUp on the first pass, so the check below
        // shows that a failed parse also clears old entries.
        EXPECT_FALSE(data.Parse(text)) << text.substr(0, 30);
        EXPECT_TRUE(data.GetAchievements().empty()) << text.substr(0, 30);
    }
}

TEST_F(kvAchievementsTest, LoadsThePackedFileAndHandsItToTheService) {
    std::string path = (std::filesystem::temp_directory_path() / "quarn-online-ach.json.kvz").string();
    std::vector<uint8_t> bytes(LIST, LIST + std::string(LIST).size());
    // Packs the buffer in place, so the bytes written next are the encoded ones.
    ASSERT_TRUE(kvGenerics::EncodeKV(bytes, KVFILE_PACKED));
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeDataToFile(bytes, path));
    kvAchievementsData file(path);
    file.Load();
    std::filesystem::remove(path);
    EXPECT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetAchievements().size(), 3u);
    // No test code calls SetData here: Load itself hands the list to the living service.
    EXPECT_EQ(achievements->GetData(), &file);
    // The name is the same whatever path was given; the file written above is called something
    // else.
    EXPECT_EQ(file.GetName(), "achievements.json.kvz");
    EXPECT_TRUE(file.GetKeep());
}

TEST_F(kvAchievementsTest, AMissingFileLeavesTheListEmpty) {
    engine::LogCapture log;
    kvAchievementsData file("/nonexistent/achievements.json.kvz");
    file.Load();
    // Being loaded means that the load has run, not that it found entries, so an empty list has to
    // be expected as well.
    EXPECT_TRUE(file.IsLoaded());
    EXPECT_TRUE(file.GetAchievements().empty());
}

TEST_F(kvAchievementsTest, PlatformDataTakesStateOfEntriesOfTheSameKindOnly) {
    // An entry without steps counts as standard and one with steps as incremental. The third entry
    // has no steps, but the account calls it incremental, so its unlocked state must not be taken
    // over.
    SetSettings([](auto& settings) {
        settings.achievements = {
            {true, "GP_WIN", kvGPGAchievementInfo::STANDARD, kvGPGAchievementInfo::UNLOCKED, 0},
            {true, "GP_TEN", kvGPGAchievementInfo::INCREMENTAL, kvGPGAchievementInfo::REVEALED, 4},
            {true, "GP_WIN_TOO", kvGPGAchievementInfo::INCREMENTAL, kvGPGAchievementInfo::UNLOCKED, 9},
            {false, "GP_UNKNOWN", kvGPGAchievementInfo::STANDARD, kvGPGAchievementInfo::UNLOCKED, 0},
        };
    });
    int loadedCalls = 0;
    achievements->SetOnPlatformDataLoaded([&] { ++loadedCalls; });
    achievements->SetData(&data);
    AllFrame();
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_TRUE(Entry(0).platformDataLoaded);
    EXPECT_TRUE(Entry(0).unlocked);
    // A standard achievement gets -1 for its steps once platform data has arrived, in place of the
    // initial 0.
    EXPECT_EQ(Entry(0).currentSteps, -1);
    EXPECT_TRUE(Entry(1).platformDataLoaded);
    EXPECT_FALSE(Entry(1).unlocked);
    EXPECT_EQ(Entry(1).currentSteps, 4);
    EXPECT_FALSE(Entry(2).platformDataLoaded) << "the kinds disagree";
    EXPECT_FALSE(Entry(2).unlocked);
}

TEST_F(kvAchievementsTest, NothingIsFetchedBeforeTheDataOrWithoutAConnection) {
    int loadedCalls = 0;
    achievements->SetOnPlatformDataLoaded([&] { ++loadedCalls; });
    // Reports a connection by hand while there is no list yet, which must not start a fetch.
    achievements->Connected();
    AllFrame();
    EXPECT_EQ(loadedCalls, 0);
    gpg->Disconnect();
    Frame();
    achievements->SetData(&data);
    AllFrame();
    EXPECT_EQ(loadedCalls, 0);
    gpg->Connect();
    // The sign-in and the fetch that follows it are both answered through waiting callbacks, hence
    // two frames. The count of exactly 1 also shows that the extra frame starts no second fetch.
    AllFrame();
    AllFrame();
    EXPECT_EQ(loadedCalls, 1) << "fetched once the sign-in succeeded";
}

TEST_F(kvAchievementsTest, UnlocksEachSharedIdOnceAndLogsMisuse) {
    achievements->SetData(&data);
    engine::LogCapture log;
    achievements->UnlockById("first_win");
    achievements->UnlockById("first_win");
    achievements->Unlock(Entry(1));
    // One id unlocks both entries that share it, and repeating the call sends nothing new.
    // Unlocking the incremental entry is logged as misuse but is still sent, so GP_TEN appears
    // too.
    EXPECT_EQ(account->GetRecords().unlocks, (std::vector<std::string>{"GP_WIN", "GP_WIN_TOO", "GP_TEN"}));
    EXPECT_TRUE(log.contains("Unlock is not for incremental achievements ten_levels"));
}

TEST_F(kvAchievementsTest, StepsOnlyGoUpAndAStandardEntryStillSendsThem) {
    achievements->SetData(&data);
    engine::LogCapture log;
    achievements->SetSteps(Entry(1), 5);
    // Going from 5 down to 3 is ignored, so both the account and the entry stay at 5.
    achievements->SetSteps(Entry(1), 3);
    achievements->SetSteps(Entry(0), 3);
    auto steps = account->GetRecords().steps;
    EXPECT_EQ(steps, (std::map<std::string, uint32_t>{{"GP_TEN", 5}, {"GP_WIN", 3}}));
    EXPECT_EQ(Entry(1).currentSteps, 5);
    EXPECT_TRUE(log.contains("SetSteps is only for incremental achievements first_win"));
}

TEST_F(kvAchievementsTest, ALookupBeforeTheDataIsLoggedAndFindsNothing) {
    engine::LogCapture log;
    EXPECT_EQ(achievements->_GetAchievementByPfId("GP_WIN"), nullptr);
    EXPECT_TRUE(log.contains("_GetAchievement called before initialization"));
    achievements->SetData(&data);
    // The result points into the list given to SetData and is not a copy.
    EXPECT_EQ(achievements->_GetAchievementByPfId("GP_WIN"), &Entry(0));
    EXPECT_EQ(achievements->_GetAchievementByPfId("nope"), nullptr);
}

TEST_F(kvAchievementsTest, ASecondServiceIsLogged) {
    engine::LogCapture log;
    // The fixture's own service is still alive, which makes this the second one.
    kvAchievements second;
    EXPECT_TRUE(log.contains("already existing singleton"));
}

TEST_F(kvAchievementsTest, TheScreenIsALoggedNoOpOnTheDesktop) {
    engine::LogCapture log;
    achievements->OpenUI();
    // The request reaches the account and is recorded even though the desktop has no screen to
    // show.
    EXPECT_EQ(account->GetRecords().screens, std::vector<std::string>{"achievements"});
    EXPECT_TRUE(log.contains("no achievements screen"));
}

class kvLeaderboardsTest : public online_test::GPGFixture {
  protected:
    void SetUp() override {
        GPGFixture::SetUp();
        Start();
        Frame();
    }
    // Built together with the fixture object, before SetUp creates the connection, so it can't
    // depend on a connection at construction.
    kvLeaderboards boards;
};

TEST_F(kvLeaderboardsTest, SubmitsOnlyInsideTheList) {
    boards.InitLeaderboards({"LB_A", "LB_B"});
    // Leaderboards are chosen by their zero-based position, so 1 is LB_B, and 2 is past the end
    // and gets dropped. The score doesn't fit in 32 bits, which shows that it's passed on in full.
    boards.SubmitScore(1, 1234567890123ull);
    boards.SubmitScore(2, 5);
    using Scores = std::vector<std::pair<std::string, uint64_t>>;
    EXPECT_EQ(account->GetRecords().scores, (Scores{{"LB_B", 1234567890123ull}}));
    EXPECT_TRUE(boards.IsConnected());
}

TEST_F(kvLeaderboardsTest, OpensTheOneLeaderboardOrAllOfThem) {
    struct {
        std::vector<std::string> ids;
        std::string screen;
    } cases[] = {{{}, "leaderboards"}, {{"LB_A"}, "leaderboard LB_A"}, {{"LB_A", "LB_B"}, "leaderboards"}};
    for (const auto& c : cases) {
        // The same object takes a new list on each pass, so the new ids must replace the old ones.
        // Recorded screens pile up across the cases, which is why only the last is compared.
        boards.InitLeaderboards(c.ids);
        boards.OpenUI();
        EXPECT_EQ(account->GetRecords().screens.back(), c.screen) << c.ids.size() << " leaderboards";
    }
}

/*
 * Exercises the completion, best time and star records, first on a single PackSave and then
 * through GamePlayData, which finds or creates a PackSave by pack name and sizes it from
 * PackDefs::Packs. The fixture's table sets the numbers used here: pack 0 is "a" with six levels,
 * pack 1 is "b" with three, pack 2 is "c" with two. Records whose length differs from the table's
 * are read from JSON, as a save made with another table would give them. Old lists of level ids
 * are turned into completions by ConvertSave, which needs the table to be installed first.
 */
#include "ProgressTestSupport.h"

#include "game/progress/GamePlayData.h"
#include "game/progress/PackSave.h"

#include "kvlib/save/kvSerializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using progress_test::ProgressFixture;

namespace {

// Completes every level of a pack of the table.
void CompletePack(GamePlayData& data, uint32_t pack) {
    // Counts by the table, not by the saved record, so with a shorter record the calls past its
    // end change nothing.
    for (uint32_t level = 0; level < PackDefs::Packs[pack].levels.size(); ++level) {
        data.SetLevelCompleted(pack, level);
    }
}

// Reads the progress record from its JSON object, as a save would.
void ReadJson(GamePlayData& data, const std::string& json) {
    Json::Value value;
    Json::Reader().parse(json, value);
    data.Unserialize(value);
}

} // namespace

TEST(PackSaveTest, LevelsAtOrPastTheRecordLengthAreNeitherReadNorSet) {
    PackSave save("p", 3);
    save.SetCompleted(1);
    save.SetCompleted(3);
    save.SetCompleted(100);
    // Comparing the whole vector shows that the writes at 3 and 100 neither landed elsewhere nor
    // made the record longer.
    EXPECT_EQ(save.Completed, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(save.IsCompleted(1));
    EXPECT_FALSE(save.IsCompleted(3));
    EXPECT_EQ(save.GetNbCompleted(), 1u);
}

TEST(PackSaveTest, CopiesKeepTheirOwnFields) {
    PackSave original("p", 2);
    PackSave copy = original;
    copy.SetCompleted(0);
    copy.Name = "q";
    // Setting level 1 alone also gives level 0 an entry, 0.0, which stands for no time; Stars
    // stays empty because no stars were set.
    copy.SetBestTime(1, 9);
    EXPECT_EQ(kvSerializer::Serialize(copy),
              "{\"BestTimes\":[0.0,9.0],\"Completed\":[true,false],\"Name\":\"q\",\"Stars\":[]}\n");
    EXPECT_FALSE(original.IsCompleted(0));
    EXPECT_EQ(original.GetBestTime(1), 0.0f);
}

using GamePlayDataTest = ProgressFixture;

TEST_F(GamePlayDataTest, PackRecordsAreCreatedOnceAndSizedToTheirPack) {
    GamePlayData data;
    EXPECT_TRUE(data.PackSaves.empty());

    PackSave& b = data.GetPackSave("b");
    EXPECT_EQ(b.Name, "b");
    EXPECT_EQ(b.Completed.size(), PackDefs::Packs[1].levels.size());
    // A second lookup must reach the same record: the count stays at 1 and a third lookup sees the
    // completion.
    data.GetPackSave("b").SetCompleted(2);
    EXPECT_EQ(data.PackSaves.size(), 1u);
    EXPECT_TRUE(data.GetPackSave("b").IsCompleted(2));

    // Names are exact; a pack the table does not know gets an empty record.
    EXPECT_TRUE(data.GetPackSave("B").Completed.empty());
    EXPECT_EQ(data.PackSaves.size(), 2u);
}

TEST_F(GamePlayDataTest, EveryQueryThroughAPackLeavesItsRecord) {
    GamePlayData data;
    EXPECT_FALSE(data.IsLevelCompleted(2, 0));
    EXPECT_EQ(data.GetNbCompletedLevels(1), 0u);
    // Reading is enough to create a record, and records stand in the order of first use, here "c"
    // before "b", not in table order. Code that needs a pack's record must therefore find it by
    // name, not by pack index.
    ASSERT_EQ(data.PackSaves.size(), 2u);
    EXPECT_EQ(data.PackSaves[0].Name, "c");
    EXPECT_EQ(data.PackSaves[1].Name, "b");
}

TEST_F(GamePlayDataTest, CountsPerPackAndOverAllPacks) {
    GamePlayData data;
    data.SetLevelCompleted(0, 2);
    // Completing a level twice counts once, so pack 0 ends with levels 2 and 5, and the total is 2
    // + 0 + 1 = 3.
    data.SetLevelCompleted(0, 2);
    data.SetLevelCompleted(0, 5);
    data.SetLevelCompleted(2, 1);
    EXPECT_TRUE(data.IsLevelCompleted(0, 2));
    EXPECT_FALSE(data.IsLevelCompleted(0, 3));
    EXPECT_EQ(data.GetNbCompletedLevels(0), 2u);
    EXPECT_EQ(data.GetNbCompletedLevels(1), 0u);
    EXPECT_EQ(data.GetNbCompletedLevels(2), 1u);
    EXPECT_EQ(data.GetNbCompletedLevels(GamePlayData::ALL_PACKS), 3u);
}

TEST_F(GamePlayDataTest, PacksUnlockOnTheTotalOfCompletedLevels) {
    GamePlayData data;
    const PackDef& a = PackDefs::Packs[0]; // opens at 0
    const PackDef& b = PackDefs::Packs[1]; // at 1
    const PackDef& c = PackDefs::Packs[2]; // at 5
    EXPECT_FALSE(data.IsPackLocked(a));
    EXPECT_TRUE(data.IsPackLocked(b));
    EXPECT_TRUE(data.IsPackLocked(c));

    // Completions in any pack count, including the pack being opened.
    data.SetLevelCompleted(2, 0);
    // One completion in "c", a pack that is itself still locked, meets the threshold of 1;
    // reaching the number is enough, it need not be passed.
    EXPECT_FALSE(data.IsPackLocked(b));
    EXPECT_TRUE(data.IsPackLocked(c));

    for (uint32_t level = 0; level < 3; ++level)
        data.SetLevelCompleted(0, level);
    // One level in "c" and three in "a" make 4, one short of the 5 that "c" asks for; the next
    // completion, in "b", opens it.
    EXPECT_TRUE(data.IsPackLocked(c));
    data.SetLevelCompleted(1, 1);
    EXPECT_FALSE(data.IsPackLocked(c));
}

TEST_F(GamePlayDataTest, FirstNotCompletedPackWalksTheTableAndStopsAtTheLast) {
    GamePlayData data;
    EXPECT_EQ(data.FindFirstNotCompletedPack(), 0u);
    CompletePack(data, 1);
    // A finished pack further down does not matter while pack 0 is open; once pack 0 is done too,
    // the walk passes both and stops at 2.
    EXPECT_EQ(data.FindFirstNotCompletedPack(), 0u);
    CompletePack(data, 0);
    EXPECT_EQ(data.FindFirstNotCompletedPack(), 2u);
    CompletePack(data, 2);
    EXPECT_EQ(data.FindFirstNotCompletedPack(), 2u) << "all complete: the last pack, not past the end";
}

TEST_F(GamePlayDataTest, APackThatGrewSinceItsRecordWasSavedNeverCountsAsComplete) {
    GamePlayData data;
    // "b" was saved with two entries; the table now gives it three levels.
    ReadJson(data, R"({"Completed":[],"PackSaves":[{"Name":"b","Completed":[true,true]}]})");
    CompletePack(data, 0);
    // The third level of "b" lies past its two saved entries, so this call leaves it open.
    CompletePack(data, 1);
    CompletePack(data, 2);

    EXPECT_TRUE(data.IsLevelCompleted(1, 1));
    EXPECT_FALSE(data.IsLevelCompleted(1, 2));
    // The saved record is not stretched to the new table size. The pack stays at 2 of 3 levels,
    // and so it remains the first one not completed although "c" is done.
    EXPECT_EQ(data.GetPackSave("b").Completed.size(), 2u);
    EXPECT_EQ(data.GetNbCompletedLevels(1), 2u);
    EXPECT_EQ(data.FindFirstNotCompletedPack(), 1u);
}

TEST_F(GamePlayDataTest, LevelsAPackNoLongerHasReadAsNotCompleted) {
    GamePlayData data;
    // "c" was saved with four levels done; the table now gives it two.
    ReadJson(data, R"({"PackSaves":[{"Name":"c","Completed":[false,true,true,true]}]})");
    EXPECT_TRUE(data.IsLevelCompleted(2, 1));
    // The record does hold true for levels 2 and 3, but the pack has two levels now, so a query is
    // bounded by the table as well as by the record.
    EXPECT_FALSE(data.IsLevelCompleted(2, 2));
    EXPECT_FALSE(data.IsLevelCompleted(2, 3));
}

TEST_F(GamePlayDataTest, TutorialsAreCompleteOnlyWithAllFour) {
    for (uint32_t missing = 0; missing < GamePlayData::TUTO_LEVELS; ++missing) {
        GamePlayData data;
        for (uint32_t level = 0; level < PackDefs::Packs[0].levels.size(); ++level) {
            // Everything in pack 0 but one tutorial is completed, so the two levels after the
            // tutorials cannot make up for the missing one.
            if (level != missing) data.SetLevelCompleted(0, level);
        }
        EXPECT_FALSE(data.AreTutoLevelsCompleted()) << "tutorial " << missing << " still open";
        data.SetLevelCompleted(0, missing);
        EXPECT_TRUE(data.AreTutoLevelsCompleted());
    }
}

TEST_F(GamePlayDataTest, PacksAndLevelsOutsideTheTableAnswerFalseOrZero) {
    struct Case {
        uint32_t pack, level;
    };
    // Indexes just past the end come first in mind: pack 3 of three, level 6 of six, level 3 of
    // three. ALL_PACKS is a valid argument for counting, yet not a pack whose level can be set.
    const std::vector<Case> missing = {{3, 0}, {GamePlayData::ALL_PACKS, 0}, {0, 6}, {1, 3}, {2, 1000}};
    GamePlayData data;
    for (const Case& c : missing) {
        data.SetLevelCompleted(c.pack, c.level);
        EXPECT_FALSE(data.IsLevelCompleted(c.pack, c.level)) << c.pack << "/" << c.level;
    }
    EXPECT_EQ(data.GetNbCompletedLevels(3), 0u);
    EXPECT_EQ(data.GetNbCompletedLevels(GamePlayData::ALL_PACKS), 0u);
    for (const PackSave& save : data.PackSaves) {
        EXPECT_EQ(save.GetNbCompleted(), 0u) << save.Name;
        // FindPack is dereferenced directly, which relies on records having been created under
        // names from the table alone.
        EXPECT_EQ(save.Completed.size(), PackDefs::FindPack(save.Name)->levels.size()) << save.Name;
    }
}

TEST_F(GamePlayDataTest, WithoutPacksEveryQueryIsEmptyAndNothingIsRecorded) {
    NoPacks();
    GamePlayData data;
    data.SetLevelCompleted(0, 0);
    EXPECT_FALSE(data.IsLevelCompleted(0, 0));
    EXPECT_EQ(data.GetNbCompletedLevels(0), 0u);
    EXPECT_EQ(data.GetNbCompletedLevels(GamePlayData::ALL_PACKS), 0u);
    EXPECT_FALSE(data.AreTutoLevelsCompleted());
    // With no pack to return, ALL_PACKS doubles as the "none" result, so callers must test for it
    // before using the value as an index.
    EXPECT_EQ(data.FindFirstNotCompletedPack(), GamePlayData::ALL_PACKS);
    EXPECT_TRUE(data.PackSaves.empty());
}

TEST_F(GamePlayDataTest, LegacyIdsOfPackZeroBecomeCompletedLevels) {
    GamePlayData data;
    // "b1" names a level of another pack: only pack 0 is searched.
    data.Completed = {"tuto_ins", "unknown", "tuto_inv", "b1", "tuto_ins"};
    data.ConvertSave();
    EXPECT_TRUE(data.Completed.empty());
    for (uint32_t level = 0; level < PackDefs::Packs[0].levels.size(); ++level) {
        // Of the five ids, tuto_ins is level 0 and tuto_inv is level 3; the repeated id counts
        // once, and the two that pack 0 lacks are dropped with the list.
        EXPECT_EQ(data.IsLevelCompleted(0, level), level == 0 || level == 3) << level;
    }
    EXPECT_EQ(data.GetNbCompletedLevels(GamePlayData::ALL_PACKS), 2u);
}

TEST_F(GamePlayDataTest, LegacyIdsWaitForTheLevels) {
    NoPacks();
    GamePlayData data;
    data.Completed = {"tuto_del"};
    // Without a table no id can be matched, so the list is left whole for a later call; emptying
    // it here would lose the progress.
    data.ConvertSave();
    EXPECT_EQ(data.Completed, std::vector<std::string>{"tuto_del"});

    // Only the first level carrying the id is marked.
    PackDefs::Packs = {progress_test::Pack("a", {"tuto_ins", "tuto_del", "tuto_del"})};
    data.ConvertSave();
    EXPECT_TRUE(data.Completed.empty());
    EXPECT_TRUE(data.IsLevelCompleted(0, 1));
    EXPECT_FALSE(data.IsLevelCompleted(0, 2));
}

TEST_F(GamePlayDataTest, ResetEmptiesBothLists) {
    GamePlayData data;
    data.Completed = {"x"};
    data.SetLevelCompleted(0, 0);
    data.Reset();
    EXPECT_TRUE(data.Completed.empty());
    EXPECT_TRUE(data.PackSaves.empty());
}

TEST(PackSaveTest, BestTimeKeepsTheFastestWinOfEachLevel) {
    // Wins in order, each with the best time expected after it.
    struct Win {
        uint32_t level;
        float seconds;
        float best;
    };
    PackSave save("p", 3);
    for (const Win& w : std::vector<Win>{{1, 40, 40},
                                         {1, 55, 40}, // slower: kept
                                         {1, 12.5f, 12.5f},
                                         {1, 0, 12.5f},  // no time
                                         {1, -3, 12.5f}, // no time
                                         {0, 7, 7},
                                         {2, 90, 90},
                                         {3, 5, 0}}) { // past the record
        save.SetBestTime(w.level, w.seconds);
        EXPECT_EQ(save.GetBestTime(w.level), w.best) << w.level << " " << w.seconds;
    }
    // Wins on the other levels must not have disturbed this time.
    EXPECT_EQ(save.GetBestTime(1), 12.5f);
    // The win at level 3 is past the three entries and adds none.
    EXPECT_EQ(save.BestTimes.size(), 3u);
}

TEST_F(GamePlayDataTest, BestTimesAreKeptPerPackAndReadFromAnOlderRecordAsNone) {
    GamePlayData data;
    ReadJson(data, R"({"PackSaves":[{"Name":"b","Completed":[true,false,false]}]})");
    // The JSON has no BestTimes key, and a missing time reads as 0.
    EXPECT_EQ(data.GetBestTime(1, 0), 0.0f);
    data.SetBestTime(1, 2, 20);
    data.SetBestTime(0, 2, 30);
    data.SetBestTime(9, 0, 30); // no such pack
    EXPECT_EQ(data.GetBestTime(1, 2), 20.0f);
    EXPECT_EQ(data.GetBestTime(0, 2), 30.0f);
    EXPECT_EQ(data.GetBestTime(1, 1), 0.0f);
    EXPECT_EQ(data.GetBestTime(9, 0), 0.0f);
    EXPECT_TRUE(data.IsLevelCompleted(1, 0));
}

TEST(PackSaveTest, StarsKeepTheBestWinAndAnOlderRecordReadsAsNone) {
    PackSave save;
    Json::Value old;
    Json::Reader().parse(R"({"Name":"1","Completed":[true,true,false],"BestTimes":[3.5]})", old);
    save.Unserialize(old);
    EXPECT_EQ(save.GetStars(0), 0);
    EXPECT_EQ(save.GetTotalStars(), 0);
    EXPECT_TRUE(save.IsCompleted(1));
    // The lower second result is ignored, so level 1 keeps 2 stars; with 3 for level 0 the total
    // is 5.
    save.SetStars(1, 2);
    save.SetStars(1, 1);
    save.SetStars(0, 3);
    save.SetStars(3, 3); // past the record
    EXPECT_EQ(save.GetStars(1), 2);
    EXPECT_EQ(save.GetStars(0), 3);
    EXPECT_EQ(save.GetStars(3), 0);
    EXPECT_EQ(save.GetTotalStars(), 5);
    PackSave reread;
    Json::Value value;
    Json::Reader().parse(kvSerializer::Serialize(save), value);
    reread.Unserialize(value);
    // The list reaches just to the highest level given stars: two entries, although the record has
    // three levels.
    EXPECT_EQ(reread.Stars, (std::vector<int32_t>{3, 2}));
}

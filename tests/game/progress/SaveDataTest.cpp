/*
 * Follows the whole save record from its defaults through JSON text, the block made from that
 * text, the files on disk and the cloud hook, and back through loading. Saving is refused until a
 * load has been tried, so tests that expect a successful save load first, even if there is no file
 * to find. Older and ill-typed records are fed in as JSON through a store in memory, while damage
 * to a file is done on disk. Each test gets its own temporary directory as the writable path, and
 * the fixture puts back the pack table and clears the service hooks.
 */
#include "ProgressTestSupport.h"

#include "game/progress/SaveData.h"
#include "game/progress/SaveServices.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvTest.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"
#include "kvlib/save/kvSerializer.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using progress_test::ProgressFixture;
using progress_test::TempSaveDir;

namespace {

class SaveDataTest : public ProgressFixture {
  protected:
    // The rotating files the game writes.
    kvSaveRWWrapperFilename GameFiles() { return {SaveData::SaveFileName().c_str(), KVFILE_SCRAMBLED}; }
    // A first start: no files, defaults, loaded.
    void FirstLoad(SaveData& save) {
        kvSaveRWWrapperFilename files = GameFiles();
        // Finding no file returns false, yet the record then counts as loaded, and this is what
        // permits the first save.
        EXPECT_FALSE(save.LoadGame(files));
        EXPECT_TRUE(save.IsLoaded());
    }

    // Built anew with the fixture for each test, so files from one test cannot be found by the
    // next.
    TempSaveDir dir;
};

// A game whose short name the test chooses, because the save file's name is taken from it.
class NamedGame : public kvGame {
  public:
    explicit NamedGame(std::string name) : kvGame(nullptr), _name(std::move(name)) {}
    std::string GetAndroidPackage() override { return "org.quarn.test"; }
    std::string GetGameShortName() override { return _name; }
    std::string GetGameNameLocId() override { return "store_gamename"; }

  private:
    std::string _name;
};

} // namespace

TEST_F(SaveDataTest, FreshRecordHasTheDefaults) {
    SaveData save;
    EXPECT_TRUE(save.Sound);
    EXPECT_TRUE(save.Music);
    EXPECT_EQ(save.Animations, SaveData::ANIMATIONS_ALL);
    // The language comes from the device, which the fixture fixes at DEVICE_LANGUAGE; without the
    // override the result would depend on the machine.
    EXPECT_EQ(save.Language, DEVICE_LANGUAGE);
    EXPECT_EQ(save.NbRuns, 0);
    EXPECT_EQ(save.PlayTime, 0.0f);
    EXPECT_FALSE(save.GooglePlayInstant);
    EXPECT_FALSE(save.IsLoaded());
    EXPECT_TRUE(save.game_play_data.PackSaves.empty());
    EXPECT_TRUE(save.config.params.empty());
}

TEST_F(SaveDataTest, JsonLayoutOfASmallRecord) {
    SaveData save;
    save.Music = false;
    save.PlayTime = 12.5f;
    save.NbRuns = 3;
    save.Animations = 1;
    save.ads_save.CurrentDay = 40;
    save.ads_save.TimeSinceLastAd = 1.5f;
    save.config.params["_ID_ADS"] = 2;
    // Marking a level in pack 1 creates the record of "b" and no other, so PackSaves has a single
    // entry in the text below.
    save.game_play_data.SetLevelCompleted(1, 1);
    // A first win sets the streak, the best streak and the solved count to 1, and its time is both
    // the last and the best.
    save.daily.RecordWin(20000, 42.5f);
    save.achievements["quick"] = 1;

    // The exact text is the format of existing saves, so a renamed or added key shows up here.
    // Keys are sorted by byte, with capitals before lower case, and maps are written as lists of
    // key and value pairs.
    EXPECT_EQ(kvSerializer::Serialize(save),
              "{\"Analytics\":true,\"Animations\":1,\"ColourBlind\":false,\"CompareStrands\":true,"
              "\"GamePlayTime\":0.0,"
              "\"GooglePlayInstant\":false,\"Language\":2,"
              "\"Losses\":0,\"Music\":false,\"NbRuns\":3,\"PlayTime\":12.5,\"Sound\":true,\"Wins\":0,"
              "\"achievement_days\":[],\"achievements\":[{\"key\":\"quick\",\"value\":1}],"
              "\"ads_save\":{\"BannerBoundingBox.origin.x\":0.0,\"BannerBoundingBox.origin.y\":0.0,"
              "\"BannerBoundingBox.size.height\":0.0,\"BannerBoundingBox.size.width\":0.0,"
              "\"CurrentDay\":40,\"InterstitialAdsViewedToday\":0,\"LevelsSinceLastAd\":0,"
              "\"RewardedAdsViewedToday\":0,\"TimeSinceLastAd\":1.5},"
              "\"config\":{\"params\":[{\"key\":\"_ID_ADS\",\"value\":2}]},"
              "\"daily\":{\"BestStreak\":1,\"BestTime\":42.5,\"HelpedSolved\":0,\"LastDay\":20000,"
              "\"LastHelped\":false,\"LastMoves\":[],\"LastQueued\":false,\"LastTime\":42.5,\"Solved\":1,"
              "\"Streak\":1},"
              "\"game_play_data\":{\"Completed\":[],"
              "\"PackSaves\":[{\"BestTimes\":[],\"Completed\":[false,true,false],\"Name\":\"b\",\"Stars\":[]}"
              "]}}\n");
}

TEST_F(SaveDataTest, EveryFieldSurvivesASaveAndALoad) {
    SaveData save;
    FirstLoad(save);
    save.Sound = false;
    save.Music = false;
    save.PlayTime = 3725.25f;
    save.GamePlayTime = 8.5f;
    save.Language = 0;
    save.NbRuns = 7;
    save.GooglePlayInstant = true;
    save.Animations = 2;
    save.Analytics = false;
    save.ads_save.InterstitialViewed();
    save.ads_save.BannerBoundingBox = engine::Rect(1, 2, 300, 50);
    save.config.params["INTERSTITIAL_ADS_PER_DAY"] = 3;
    save.game_play_data.SetLevelCompleted(0, 2);
    save.daily.RecordWin(20000, 61.25f);
    // A win on the very next day raises the streak to 2, and the streak still stands when asked on
    // day 20002, the day after the last win.
    save.daily.RecordWin(20001, 30.5f);
    save.game_play_data.SetBestTime(0, 2, 42.5f);
    save.Wins = 5;
    save.Losses = 2;
    save.achievements = {{"lessons", 4}, {"quick", 1}};
    ASSERT_TRUE(save.SaveGame());

    SaveData loaded;
    kvSaveRWWrapperFilename files = GameFiles();
    ASSERT_TRUE(loaded.LoadGame(files));
    // Comparing the texts covers all the saved fields in one step; the checks that follow read
    // some of them through their own methods.
    EXPECT_EQ(kvSerializer::Serialize(loaded), kvSerializer::Serialize(save));
    EXPECT_TRUE(loaded.game_play_data.IsLevelCompleted(0, 2));
    EXPECT_EQ(loaded.game_play_data.GetNbCompletedLevels(0), 1u);
    EXPECT_EQ(loaded.daily.CurrentStreak(20002), 2);
    EXPECT_TRUE(loaded.daily.IsSolved(20001));
    EXPECT_EQ(loaded.game_play_data.GetBestTime(0, 2), 42.5f);
    EXPECT_EQ(loaded.Wins, 5);
    EXPECT_EQ(loaded.Losses, 2);
    EXPECT_EQ(loaded.achievements, save.achievements);
    EXPECT_FALSE(loaded.Analytics);
}

TEST_F(SaveDataTest, ASaveFromBeforeTheDailyLevelsLoadsWithAFreshDailyRecord) {
    SaveData save;
    // Known keys may be missing as long as no unknown one is present: the absent ones keep their
    // defaults and the load succeeds.
    ASSERT_TRUE(LoadFromJson(save, R"({"NbRuns":5,"Music":false})"));
    EXPECT_EQ(save.NbRuns, 5);
    EXPECT_FALSE(save.Music);
    EXPECT_EQ(save.daily.LastDay, DailyRecord::NO_DAY);
    EXPECT_EQ(save.daily.CurrentStreak(20001), 0);
    EXPECT_TRUE(save.daily.CanRecord(20001));
    // Nor had it any achievement earned; the analytics setting it never had is on.
    EXPECT_TRUE(save.achievements.empty());
    EXPECT_TRUE(save.Analytics);
}

TEST_F(SaveDataTest, ASaveFromBeforeTheStatisticsLoadsWithEmptyCounters) {
    // Written by the version without wins, losses or best times.
    SaveData save;
    ASSERT_TRUE(LoadFromJson(save, R"({"Animations":0,"GamePlayTime":0.0,"GooglePlayInstant":false,
        "Language":0,"Music":true,"NbRuns":9,"PlayTime":4000.5,"Sound":false,"ads_save":{},"config":{},
        "game_play_data":{"Completed":[],"PackSaves":[{"Completed":[true,true,true,true,false,true],
        "Name":"a"}]}})"));
    EXPECT_EQ(save.NbRuns, 9);
    EXPECT_FALSE(save.Sound);
    EXPECT_EQ(save.PlayTime, 4000.5f);
    // The saved list has six entries with index 4 false, hence five completions.
    EXPECT_EQ(save.game_play_data.GetNbCompletedLevels(0), 5u);
    EXPECT_EQ(save.Wins, 0);
    EXPECT_EQ(save.Losses, 0);
    for (uint32_t level = 0; level < 6; ++level)
        EXPECT_EQ(save.game_play_data.GetBestTime(0, level), 0.0f) << level;

    // The first timed win after the update is kept, and written with the rest.
    save.game_play_data.SetBestTime(0, 5, 31.0f);
    ASSERT_TRUE(save.SaveGame());
    SaveData reread;
    kvSaveRWWrapperFilename files = GameFiles();
    ASSERT_TRUE(reread.LoadGame(files));
    EXPECT_EQ(reread.game_play_data.GetBestTime(0, 5), 31.0f);
    EXPECT_TRUE(reread.game_play_data.IsLevelCompleted(0, 3));
}

TEST_F(SaveDataTest, SavingIsRefusedBeforeTheFirstLoad) {
    int cloudCalls = 0;
    // Counts calls to the cloud hook, to show that a refused save reaches neither the files, nor
    // the caller's store, nor the cloud.
    SaveServices::SaveToCloud = [&](const SaveServices::Block&, float) { ++cloudCalls; };
    SaveData save;
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVector memory(bytes);
    EXPECT_FALSE(save.SaveGame());
    EXPECT_FALSE(save.SaveGame(&memory));
    EXPECT_TRUE(dir.Files().empty());
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(cloudCalls, 0);
}

TEST_F(SaveDataTest, TheCloudGetsTheUnscrambledBlockOfEverySave) {
    std::vector<SaveServices::Block> blocks;
    std::vector<float> times;
    // The hook is global and refers to locals of this test; the fixture clears it afterwards, so
    // it cannot be called from a later test.
    SaveServices::SaveToCloud = [&](const SaveServices::Block& block, float playTime) {
        blocks.push_back(block);
        times.push_back(playTime);
    };
    SaveData save;
    FirstLoad(save);
    save.PlayTime = 42;
    ASSERT_TRUE(save.SaveGame());
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(times[0], 42.0f);
    EXPECT_EQ(blocks[0], kvSave::MakeBlock(kvSerializer::Serialize(save)));

    // The file holds the same block scrambled.
    std::vector<uint8_t> onDisk;
    // Read as plain, the file gives its raw bytes, which must differ from the block; read as
    // scrambled, the same file gives the block back.
    ASSERT_TRUE(kvGenerics::LoadFile(dir.File("dbg.sav"), onDisk, KVFILE_PLAIN));
    EXPECT_NE(onDisk, blocks[0]);
    ASSERT_TRUE(kvGenerics::LoadFile(dir.File("dbg.sav"), onDisk, KVFILE_SCRAMBLED));
    EXPECT_EQ(onDisk, blocks[0]);

    // Through a store of the caller's, the cloud still hears of the save, with no block.
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVector memory(bytes);
    ASSERT_TRUE(save.SaveGame(&memory));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[1].empty());
    // The record has not changed since the first save and this store does not scramble, so the
    // bytes equal the first block.
    EXPECT_EQ(bytes, blocks[0]);
}

TEST_F(SaveDataTest, AFailedFileWriteHandsTheCloudNothing) {
    std::vector<SaveServices::Block> blocks;
    SaveServices::SaveToCloud = [&](const SaveServices::Block& block, float) { blocks.push_back(block); };
    SaveData save;
    FirstLoad(save);
    // A directory where the new file would go makes the write fail.
    std::filesystem::create_directory(dir.File("dbgnew.sav"));
    engine::LogCapture log;
    EXPECT_FALSE(save.SaveGame());
    EXPECT_TRUE(log.contains("error saving kvSaveData"));
    // The hook is called once even when the write fails, but with an empty block. An empty block
    // therefore does not prove that a save succeeded.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].empty());
}

TEST_F(SaveDataTest, ADamagedSaveGivesDefaultsAndStillCountsAsLoaded) {
    SaveData save;
    FirstLoad(save);
    save.NbRuns = 9;
    save.Sound = false;
    ASSERT_TRUE(save.SaveGame());

    // Flip one byte of the only file.
    std::vector<uint8_t> bytes;
    // Loaded and written back as plain, so that the change falls on the bytes as they lie on disk,
    // not on the unscrambled block.
    ASSERT_TRUE(kvGenerics::LoadFile(dir.File("dbg.sav"), bytes, KVFILE_PLAIN));
    // XOR with a mask other than zero is sure to alter the byte, whatever it held before.
    bytes[bytes.size() / 2] ^= 0x20;
    ASSERT_TRUE(kvGenerics::SaveFile(dir.File("dbg.sav"), bytes, KVFILE_PLAIN));

    SaveData damaged;
    // Values set before the load show that a failed load puts the defaults back instead of leaving
    // old contents in place.
    damaged.NbRuns = 4;
    damaged.game_play_data.SetLevelCompleted(0, 0);
    kvSaveRWWrapperFilename files = GameFiles();
    EXPECT_FALSE(damaged.LoadGame(files));
    // Were the record not counted as loaded after a failure, SaveGame would refuse and a player
    // with a damaged file could not save again.
    EXPECT_TRUE(damaged.IsLoaded());
    EXPECT_EQ(damaged.NbRuns, 0);
    EXPECT_TRUE(damaged.Sound);
    EXPECT_TRUE(damaged.game_play_data.PackSaves.empty());
    EXPECT_TRUE(damaged.SaveGame()) << "a fresh save is written at the next save point";
}

TEST_F(SaveDataTest, AnOldSaveIsMigratedOnLoadAndWrittenBackWithoutTheLegacyList) {
    SaveData save;
    ASSERT_TRUE(
        LoadFromJson(save, R"({"NbRuns":4,"game_play_data":{"Completed":["tuto_ins","tuto_inv","gone"]}})"));
    EXPECT_EQ(save.NbRuns, 4);
    // Loading runs the conversion by itself: tuto_ins and tuto_inv become levels 0 and 3, and
    // "gone" matches no level and disappears.
    EXPECT_TRUE(save.game_play_data.Completed.empty());
    EXPECT_TRUE(save.game_play_data.IsLevelCompleted(0, 0));
    EXPECT_TRUE(save.game_play_data.IsLevelCompleted(0, 3));
    EXPECT_EQ(save.game_play_data.GetNbCompletedLevels(GamePlayData::ALL_PACKS), 2u);

    ASSERT_TRUE(save.SaveGame());
    SaveData reread;
    kvSaveRWWrapperFilename files = GameFiles();
    ASSERT_TRUE(reread.LoadGame(files));
    EXPECT_TRUE(reread.game_play_data.Completed.empty());
    // Read from the new file, whose old list is empty, so this completion can come from the pack
    // record alone.
    EXPECT_TRUE(reread.game_play_data.IsLevelCompleted(0, 3));
}

TEST_F(SaveDataTest, IllTypedKeysLeaveDefaults) {
    SaveData save;
    ASSERT_TRUE(LoadFromJson(save, R"({"Sound":"no","NbRuns":2.5,"Animations":1})"));
    EXPECT_TRUE(save.Sound);
    // 2.5 is not cut down to 2: a number with a fraction does not fit a whole-number field, so the
    // default stays, while the valid Animations beside it is read.
    EXPECT_EQ(save.NbRuns, 0);
    EXPECT_EQ(save.Animations, 1);
}

// A save where one counter or list holds a value of the wrong kind: that one takes its default, the
// levels, the daily record and the settings load, the log names it, and the next save keeps the
// file aside instead of rotating it over the previous copy.
TEST_F(SaveDataTest, OneFieldOfTheWrongKindCostsThatFieldAlone) {
    // In each row, key is the entry replaced at the top of the JSON, value is what replaces it,
    // and named is the field the log must mention; a field inside a nested record is named by its
    // path, as in daily.Streak.
    const struct {
        const char* key;
        const char* value;
        const char* named;
    } cases[] = {
        {"Wins", "[1,2]", "Wins"},
        {"Losses", "{}", "Losses"},
        {"achievements", R"({"lessons":4})", "achievements"},
        {"PlayTime", "[3600]", "PlayTime"},
        {"daily",
         R"({"LastDay":20000,"LastTime":31.5,"BestTime":31.5,"Streak":[4],"BestStreak":1,"Solved":1})",
         "daily.Streak"},
    };
    for (const auto& c : cases) {
        // All the cases share the test's one directory, so the files of the previous case are
        // removed before FirstLoad expects to find none.
        for (const std::string& file : dir.Files())
            std::filesystem::remove(dir.File(file));
        SaveData written;
        FirstLoad(written);
        written.Sound = false;
        written.Animations = SaveData::ANIMATIONS_NONE;
        written.PlayTime = 3600;
        written.game_play_data.SetLevelCompleted(0, 0);
        written.game_play_data.SetLevelCompleted(0, 2);
        // Uses the same day and time as the damaged daily row, so the checks on LastDay and Solved
        // hold for that case as for the others.
        ASSERT_TRUE(written.daily.RecordWin(20000, 31.5f));
        written.Wins = 7;
        written.Losses = 2;
        written.achievements["lessons"] = 4;
        ASSERT_TRUE(written.SaveGame());
        ASSERT_TRUE(written.SaveGame()); // a previous copy too
        Json::Value root;
        // Starts from a complete, valid record and swaps one key, so whatever else is lost on
        // loading must be the loader's doing.
        ASSERT_TRUE(Json::Reader().parse(kvSerializer::Serialize(written), root));
        Json::Value bad;
        ASSERT_TRUE(Json::Reader().parse(c.value, bad));
        root[c.key] = bad;
        const std::vector<uint8_t> block = Block(Json::FastWriter().write(root));
        // Replaces the current file with a correctly formed block, so the load gets past the block
        // and meets the bad value in the JSON.
        ASSERT_TRUE(kvGenerics::SaveFile(dir.File("dbg.sav"), block, KVFILE_SCRAMBLED));

        SaveData save;
        kvSaveRWWrapperFilename files = GameFiles();
        // Must exist before LoadGame runs, since the message is logged during the load.
        engine::LogCapture log;
        EXPECT_TRUE(save.LoadGame(files)) << c.key;
        EXPECT_TRUE(log.contains(std::string("record field ") + c.named + " holds a value of the wrong kind"))
            << log.text();
        EXPECT_TRUE(save.game_play_data.IsLevelCompleted(0, 0)) << c.key;
        EXPECT_TRUE(save.game_play_data.IsLevelCompleted(0, 2)) << c.key;
        EXPECT_FALSE(save.Sound) << c.key;
        EXPECT_EQ(save.Animations, SaveData::ANIMATIONS_NONE) << c.key;
        // When Streak is the bad field, the rest of the daily record still loads: the loss stops
        // at the field, not at the nested record around it.
        EXPECT_EQ(save.daily.LastDay, 20000) << c.key;
        EXPECT_EQ(save.daily.Solved, 1) << c.key;
        const std::string key = c.key;
        // Just the case's own field falls back to its default; the same pattern repeats for the
        // fields below.
        EXPECT_EQ(save.Wins, key == "Wins" ? 0 : 7) << c.key;
        EXPECT_EQ(save.Losses, key == "Losses" ? 0 : 2) << c.key;
        EXPECT_EQ(save.achievements.size(), key == "achievements" ? 0u : 1u) << c.key;
        EXPECT_EQ(save.PlayTime, key == "PlayTime" ? 0.0f : 3600.0f) << c.key;
        EXPECT_EQ(save.daily.Streak, key == "daily" ? 0 : 1) << c.key;

        ASSERT_TRUE(save.SaveGame()) << c.key;
        std::vector<uint8_t> aside;
        ASSERT_TRUE(kvGenerics::LoadFile(dir.File("dbgdamaged.sav"), aside, KVFILE_SCRAMBLED)) << c.key;
        // The copy set aside must match the damaged block byte for byte, so the value that could
        // not be read is still there after the new save.
        EXPECT_EQ(aside, block) << c.key;
    }
}

// An unknown key beside missing known ones is a damaged key name, not a newer save: refused whole.
TEST_F(SaveDataTest, AnUnknownKeyInAnIncompleteRecordIsRefused) {
    SaveData save;
    EXPECT_FALSE(LoadFromJson(save, R"({"Sound":false,"NbRuns":2,"Extra":[1,2]})"));
    // Sound and NbRuns are well formed in the JSON, yet neither is taken over: a refused record
    // changes nothing.
    EXPECT_TRUE(save.Sound);
    EXPECT_EQ(save.NbRuns, 0);
}

TEST_F(SaveDataTest, WinsAndLossesStopAtTheirLargestValue) {
    const struct {
        // The counters stop at INT32_MAX: one below it goes up by one, and the maximum stays put.
        // A plain increment there would overflow a signed integer, which is undefined in C++.
        int32_t before, after;
    } cases[] = {{0, 1}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : cases) {
        SaveData save;
        save.Wins = c.before;
        save.Losses = c.before;
        save.CountWin();
        save.CountLoss();
        EXPECT_EQ(save.Wins, c.after) << c.before;
        EXPECT_EQ(save.Losses, c.after) << c.before;
    }
}

TEST_F(SaveDataTest, ToggleAnimationsCyclesThroughTheThreeSettings) {
    struct Case {
        int32_t before, after;
    };
    // The cycle is 0, 1, 2 and back to 0; values outside it, such as 3 and -1, stay as they are
    // and are not forced into range.
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 2}, {2, 0}, {3, 3}, {-1, -1}}) {
        SaveData save;
        save.Animations = c.before;
        save.ToggleAnimations();
        EXPECT_EQ(save.Animations, c.after) << "from " << c.before;
    }
    SaveData save;
    for (int i = 0; i < 3; ++i)
        save.ToggleAnimations();
    EXPECT_EQ(save.Animations, SaveData::ANIMATIONS_ALL);
}

TEST_F(SaveDataTest, ToggleSoundMutesAdsExactlyWhenSoundIsOff) {
    std::vector<bool> muted;
    SaveServices::MuteAds = [&](bool mute) { muted.push_back(mute); };
    SaveData save;
    save.ToggleSound();
    EXPECT_FALSE(save.Sound);
    save.ToggleSound();
    EXPECT_TRUE(save.Sound);
    // The hook receives the opposite of Sound after each toggle: true when sound goes off, then
    // false when it comes back.
    EXPECT_EQ(muted, (std::vector<bool>{true, false}));
    EXPECT_FALSE(save.IsLoaded()) << "toggling does not load or save";
}

TEST_F(SaveDataTest, SaveFileNameFollowsTheGameAndTheTestMode) {
    // No game exists yet, so the name falls back to "dbg", the name that the other tests look for
    // on disk.
    EXPECT_EQ(SaveData::SaveFileName(), "dbg");
    // Test mode puts "debug_" before the name, keeping its files apart from the normal ones. The
    // name is worked out at each call, so a changed flag shows at once.
    kvTest::TestMode = true;
    EXPECT_EQ(SaveData::SaveFileName(), "debug_dbg");
    {
        // Constructing the game is enough for its short name to be used; nothing else has to
        // register it.
        NamedGame game("qrn");
        EXPECT_EQ(SaveData::SaveFileName(), "debug_qrn");
        kvTest::TestMode = false;
        EXPECT_EQ(SaveData::SaveFileName(), "qrn");
    }
    // The flag is global and the fixture does not restore it, so it has to be off when the test
    // ends, or later tests would look for the wrong files.
    kvTest::TestMode = false;
    NamedGame unnamed("");
    EXPECT_EQ(SaveData::SaveFileName(), "dbg");
}

TEST_F(SaveDataTest, TheMainRecordIsPublishedAndClearedWithIt) {
    ASSERT_EQ(SaveData::Main, nullptr);
    engine::LogCapture log;
    // Held by pointers so that the test can choose when each record is destroyed.
    auto first = std::make_unique<SaveData>();
    auto second = std::make_unique<SaveData>();
    SaveData::SetMain(first.get());
    EXPECT_FALSE(log.contains("already a main savedata"));
    SaveData::SetMain(second.get());
    // The second record takes over in spite of the message: it is a notice in the log, not a
    // refusal.
    EXPECT_TRUE(log.contains("already a main savedata"));
    EXPECT_EQ(SaveData::Main, second.get());
    // The destructor must compare Main with its own record; clearing it regardless would unpublish
    // the second record, which is still in use.
    first.reset();
    EXPECT_EQ(SaveData::Main, second.get()) << "only the main record clears it";
    second.reset();
    // Destroying the published record resets the pointer, so Main does not point at freed memory.
    EXPECT_EQ(SaveData::Main, nullptr);
}

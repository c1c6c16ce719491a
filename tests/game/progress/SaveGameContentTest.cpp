/*
 * Runs the start-up item that loads the main save record, with save files in a temporary
 * directory, and checks run counting, the instant mark, the remote configuration, cloud copies and
 * the choice of language. Start imitates one launch: it drops the old record, installs a new one
 * as SaveData::Main and lets the item load it. Record data reaches the next launch only if the
 * test calls SaveGame in between. Outside services are replaceable functions in SaveServices,
 * which a test fills in before Start because Load calls them.
 */
#include "ProgressTestSupport.h"

#include "game/progress/SaveData.h"
#include "game/progress/SaveGameContent.h"
#include "game/progress/SaveLanguage.h"
#include "game/progress/SaveServices.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvTest.h"
#include "kvlib/save/kvSerializer.h"
#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using progress_test::ProgressFixture;
using progress_test::TempSaveDir;

namespace {

// One start of the game: a fresh main record loaded by the start-up item, saved at the end of the
// run when asked.
class SaveGameContentTest : public ProgressFixture {
  protected:
    // The instant flag, test mode and the explicit language are global, so each is switched off
    // here; otherwise it would steer the start in the next test.
    void TearDown() override {
        kvGame::_googleplay_instant = false;
        kvTest::TestMode = false;
        SaveLanguage::Explicit.reset();
        main.reset();
        ProgressFixture::TearDown();
    }

    // The returned reference is good until the next Start, which destroys that record before
    // building another. The item is a local and is gone on return, so a callback it handed out has
    // to work without it.
    SaveData& Start(bool instant = false) {
        kvGame::_googleplay_instant = instant;
        main.reset();
        main = std::make_unique<SaveData>();
        // Load works on SaveData::Main, so the record must be installed before the item runs.
        SaveData::SetMain(main.get());
        SaveGameContent content;
        content.Load();
        EXPECT_TRUE(content.IsLoaded());
        return *main;
    }

    // A block of a record whose only difference is its play time.
    static SaveServices::Block BlockWithPlayTime(float seconds, int32_t runs = 0) {
        // Constructing a record does not make it the main one, so blocks can be built while a game
        // is running.
        SaveData record;
        record.PlayTime = seconds;
        record.NbRuns = runs;
        return kvSave::MakeBlock(kvSerializer::Serialize(record));
    }

    TempSaveDir dir;
    std::unique_ptr<SaveData> main;
};

// Play time is in seconds. The products used here, up to 500 * 3600 = 1800000, are whole numbers
// that a float holds exactly, which allows EXPECT_EQ.
constexpr float HOUR = 3600;

} // namespace

TEST_F(SaveGameContentTest, IsAKeptItemNamedSaveGame) {
    SaveGameContent content;
    EXPECT_EQ(content.GetName(), "SaveGame");
    EXPECT_TRUE(content.GetKeep());
    EXPECT_EQ(content.GetDuration(), 0.0f);
    EXPECT_FALSE(content.IsLoaded());
}

// Load adds this run to the count it reads back: 1 without a file, then one more after each save,
// up to 5.
TEST_F(SaveGameContentTest, CountsRunsOverSeveralStarts) {
    for (int32_t run = 1; run <= 5; ++run) {
        SaveData& save = Start();
        EXPECT_TRUE(save.IsLoaded());
        EXPECT_EQ(save.NbRuns, run);
        ASSERT_TRUE(save.SaveGame());
    }
}

TEST_F(SaveGameContentTest, LoadingWritesNothing) {
    SaveData& save = Start();
    EXPECT_EQ(save.NbRuns, 1);
    EXPECT_TRUE(dir.Files().empty());
    // Without a save the second start counts from scratch again.
    EXPECT_EQ(Start().NbRuns, 1);
}

TEST_F(SaveGameContentTest, AnInstantStartIsRememberedAfterwards) {
    std::vector<std::pair<std::string, int32_t>> properties;
    SaveServices::SetUserProperty = [&](const std::string& name, int32_t value) {
        properties.emplace_back(name, value);
    };
    EXPECT_FALSE(Start(false).GooglePlayInstant);
    ASSERT_TRUE(main->SaveGame());
    EXPECT_TRUE(Start(true).GooglePlayInstant);
    ASSERT_TRUE(main->SaveGame());
    EXPECT_TRUE(Start(false).GooglePlayInstant) << "the installed game keeps the mark";

    using Property = std::pair<std::string, int32_t>;
    // The value sent is the merged mark, not the flag of the current launch: the third start is
    // not instant but still sends 1, because the record saved by the second carries it.
    EXPECT_EQ(properties, (std::vector<Property>{{"instant", 0}, {"instant", 1}, {"instant", 1}}));
}

TEST_F(SaveGameContentTest, TheRemoteConfigurationStartsWithTheSavedRecord) {
    {
        SaveData& save = Start();
        save.config.params["_ID_ADS"] = 3;
        ASSERT_TRUE(save.SaveGame());
    }
    ConfigData* started = nullptr;
    int32_t variant = -1;
    SaveServices::StartConfig = [&](ConfigData& saved) {
        started = &saved;
        variant = saved.params["_ID_ADS"];
    };
    SaveData& save = Start();
    // The service receives the config inside the main record, not a copy, and only after loading,
    // so the stored 3 is already there.
    EXPECT_EQ(started, &save.config);
    EXPECT_EQ(variant, 3);
}

TEST_F(SaveGameContentTest, ALaterCloudAnswerWithMorePlayTimeReplacesTheLocalSave) {
    {
        SaveData& save = Start();
        save.PlayTime = 99 * HOUR;
        ASSERT_TRUE(save.SaveGame());
    }
    SaveServices::CloudLoaded answer;
    // Keeps the callback instead of answering, so the test can reply after start-up has finished.
    SaveServices::LoadFromCloud = [&](SaveServices::CloudLoaded onLoaded) { answer = std::move(onLoaded); };
    SaveData& save = Start();
    ASSERT_TRUE(answer) << "the cloud copies are asked for at start";
    EXPECT_EQ(save.PlayTime, 99 * HOUR);

    // A failed load keeps the local save whatever it carried.
    answer({BlockWithPlayTime(500 * HOUR)}, false);
    EXPECT_EQ(save.PlayTime, 99 * HOUR);
    // 100 hours beat 99, so the whole record is taken over, and its 12 runs replace the local
    // count of 2. The contents change inside the same object, which is why save still refers to
    // the current record.
    answer({BlockWithPlayTime(100 * HOUR, 12)}, true);
    EXPECT_EQ(save.PlayTime, 100 * HOUR);
    EXPECT_EQ(save.NbRuns, 12);
}

TEST_F(SaveGameContentTest, TheMostPlayedSaveWinsAndTiesKeepTheLocalOne) {
    struct Case {
        const char* what;
        std::vector<float> cloudHours; // negative: a damaged block
        float expectedHours;
        const char* expectedLog;
    };
    // Only a strictly greater play time replaces the local record. In the last row the damaged
    // block 0 is skipped but keeps its place in the numbering, and the first of the two equal 150s
    // wins, hence index 2.
    const std::vector<Case> cases = {
        {"more play time", {100}, 100, "Load Cloud save 0"},
        {"equal play time", {99}, 99, "Keep current save"},
        {"less play time", {98}, 99, "Keep current save"},
        {"no blocks", {}, 99, "Keep current save"},
        {"the largest of several", {-1, 120, 150, 150, 110}, 150, "Load Cloud save 2"},
    };
    for (const Case& c : cases) {
        SaveData& save = Start();
        save.PlayTime = 99 * HOUR;
        std::vector<SaveServices::Block> blocks;
        for (float hours : c.cloudHours) {
            blocks.push_back(hours < 0 ? SaveServices::Block{1, 2, 3} : BlockWithPlayTime(hours * HOUR));
        }
        engine::LogCapture log;
        bool replaced = SaveGameContent::UseMostPlayedSave(blocks);
        EXPECT_EQ(replaced, c.expectedHours != 99) << c.what;
        EXPECT_EQ(save.PlayTime, c.expectedHours * HOUR) << c.what;
        EXPECT_TRUE(log.contains(c.expectedLog)) << c.what << ": " << log.text();
    }
}

TEST_F(SaveGameContentTest, TheSavedLanguageBeatsTheDeviceLanguage) {
    // Languages are accepted without their font files in test mode.
    kvTest::TestMode = true;
    {
        // Start sets the language on the live service, so one must exist first. The inner scope
        // ends it before the second launch creates its own.
        kvLoc first;
        EXPECT_EQ(Start().Language, DEVICE_LANGUAGE) << "a first start follows the device";
        EXPECT_EQ(first.GetCurrentLanguage(), DEVICE_LANGUAGE);
        main->Language = 0;
        ASSERT_TRUE(main->SaveGame());
    }
    kvLoc loc;
    engine::LogCapture log;
    Start();
    EXPECT_TRUE(loc.IsLanguageSet());
    EXPECT_EQ(loc.GetCurrentLanguage(), 0);
    EXPECT_FALSE(log.contains("language not set"));
}

TEST_F(SaveGameContentTest, ALanguageNamedAtStartBeatsTheSavedOneAndIsSaved) {
    kvTest::TestMode = true;
    {
        kvLoc first;
        Start();
        main->Language = 0;
        ASSERT_TRUE(main->SaveGame());
    }
    // Ranks above the stored 0, which in turn ranks above the device language.
    SaveLanguage::Explicit = 2;
    {
        kvLoc loc;
        EXPECT_EQ(Start().Language, 2);
        EXPECT_EQ(loc.GetCurrentLanguage(), 2);
        // Start also put the 2 into the record, so this save carries the choice over once Explicit
        // is cleared.
        ASSERT_TRUE(main->SaveGame());
    }
    // The next start without one keeps that choice.
    SaveLanguage::Explicit.reset();
    kvLoc loc;
    EXPECT_EQ(Start().Language, 2);
    EXPECT_EQ(loc.GetCurrentLanguage(), 2);
}

TEST_F(SaveGameContentTest, AFreshSaveTakesTheLanguageTheTextsAreIn) {
    kvLoc loc;
    loc.SetLanguage(0);
    // There is no Start here: the constructor itself asks the live service, so the language must
    // be set before this line.
    SaveData save;
    EXPECT_EQ(save.Language, 0) << "the localisation service's choice, not the device's";
}

TEST_F(SaveGameContentTest, WithoutAMainRecordTheItemStillFinishes) {
    ASSERT_EQ(SaveData::Main, nullptr);
    engine::LogCapture log;
    SaveGameContent content;
    // With no record to fill, Load logs a message and still reports itself loaded; cloud blocks
    // are then refused with false.
    content.Load();
    EXPECT_TRUE(content.IsLoaded());
    EXPECT_FALSE(log.text().empty());
    EXPECT_FALSE(SaveGameContent::UseMostPlayedSave({BlockWithPlayTime(HOUR)}));
}

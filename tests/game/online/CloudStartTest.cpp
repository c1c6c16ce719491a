// A whole start of the game against the desktop account: the local save files, the cloud slot,
// the connection, the cloud save service and the start-up comparison, frame by frame.
#include "tests/game/progress/ProgressTestSupport.h"

#include "game/online/CloudSaveLink.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveGameContent.h"

#include "platform/online/DesktopPlayGames.h"

#include "kvlib/online/kvCloudSave.h"
#include "kvlib/online/kvGPG.h"
#include "kvlib/online/kvOnlineText.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"
#include "kvlib/save/kvSerializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using progress_test::ProgressFixture;
using progress_test::TempSaveDir;

namespace {

constexpr float HOUR = 3600;
constexpr float FRAME = 1.0f / 60;

class CloudStartTest : public ProgressFixture {
  protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        kvOnlineText::SetLookup([](const std::string& id) { return id; });
        account = std::make_shared<DesktopPlayGames>(std::make_unique<MemorySnapshotStore>(),
                                                     DesktopPlayGames::Mode::MANUAL);
        DesktopPlayGames::InstallFactory(account);
    }
    void TearDown() override {
        CloudSaveLink::Disconnect();
        main.reset();
        gpg.reset();
        cloud.reset();
        DesktopPlayGames::ClearFactory();
        account.reset();
        kvOnlineText::SetLookup(nullptr);
        ProgressFixture::TearDown();
    }

    static std::vector<uint8_t> BlockWithPlayTime(float seconds) {
        SaveData record;
        record.PlayTime = seconds;
        return kvSave::MakeBlock(kvSerializer::Serialize(record));
    }
    static float PlayTimeOf(std::vector<uint8_t> block) {
        kvSaveRWWrapperVector store(block);
        SaveData record;
        EXPECT_TRUE(record.LoadGame(store));
        return record.PlayTime;
    }
    // The save files of an earlier run.
    static void LocalSave(float seconds) {
        std::vector<uint8_t> nothing;
        kvSaveRWWrapperVector empty(nothing);
        SaveData record;
        record.LoadGame(empty);
        record.PlayTime = seconds;
        ASSERT_TRUE(record.SaveGame());
    }
    void CloudCopy(float seconds) {
        StoredSnapshot slot;
        slot.bytes = BlockWithPlayTime(seconds);
        slot.playedTimeMs = static_cast<int64_t>(seconds) * 1000;
        ASSERT_TRUE(account->Store().Put("save", slot));
    }
    float CloudPlayTime() {
        StoredSnapshot slot;
        EXPECT_TRUE(account->Store().Find("save", slot));
        return PlayTimeOf(slot.bytes);
    }

    // The services in their install order, then the start-up save item.
    void StartGame() {
        cloud = std::make_unique<kvCloudSave>();
        gpg = std::make_unique<kvGPG>();
        cloud->Install();
        gpg->Install();
        CloudSaveLink::Connect();
        main = std::make_unique<SaveData>();
        SaveData::SetMain(main.get());
        SaveGameContent content;
        content.Load();
    }
    // One frame of the application; the account answers only when asked.
    void Frame(bool accountAnswers = true) {
        if (accountAnswers) account->RunPending();
        main->PlayTime += FRAME;
        cloud->Update(FRAME);
        gpg->Update(FRAME);
    }

    TempSaveDir dir;
    std::shared_ptr<DesktopPlayGames> account;
    std::unique_ptr<kvCloudSave> cloud;
    std::unique_ptr<kvGPG> gpg;
    std::unique_ptr<SaveData> main;
};

struct AdoptionCase {
    const char* name;
    float cloudHours;
    float localHours;
    bool adopted;
};

class CloudAdoptionTest : public CloudStartTest, public ::testing::WithParamInterface<AdoptionCase> {};

TEST_P(CloudAdoptionTest, TheCopyWithStrictlyMorePlayTimeWinsAtStart) {
    const AdoptionCase& c = GetParam();
    LocalSave(c.localHours * HOUR);
    CloudCopy(c.cloudHours * HOUR);
    StartGame();
    EXPECT_EQ(main->PlayTime, c.localHours * HOUR);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    float expected = (c.adopted ? c.cloudHours : c.localHours) * HOUR;
    EXPECT_NEAR(main->PlayTime, expected, 1.0f);
    EXPECT_EQ(account->GetRecords().commits, 0) << "loading uploads nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, CloudAdoptionTest,
                         ::testing::Values(AdoptionCase{"RicherCloudReplacesLocal", 100, 99, true},
                                           AdoptionCase{"EqualPlayTimeKeepsLocal", 99, 99, false},
                                           AdoptionCase{"PoorerCloudKeepsLocal", 98, 99, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CloudStartTest, AFreshInstallKeepsARicherCloudCopyWhenTheConnectionComesLate) {
    CloudCopy(100 * HOUR);
    StartGame();
    // Several seconds without an answer from the account, with saves in between.
    for (int frame = 0; frame < 5 * 60; ++frame) {
        Frame(false);
        if (frame % 100 == 0) {
            ASSERT_TRUE(main->SaveGame());
        }
    }
    EXPECT_TRUE(cloud->HasHeldUpload());
    // The sign-in lands, and the game saves before the cloud service's next update.
    account->RunPending();
    ASSERT_EQ(gpg->GetState(), kvGPGConnectionState::CONNECTED);
    ASSERT_TRUE(main->SaveGame());
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(account->GetRecords().commits, 0);
    EXPECT_EQ(CloudPlayTime(), 100 * HOUR);
    EXPECT_NEAR(main->PlayTime, 100 * HOUR, 1.0f);
    EXPECT_FALSE(cloud->HasHeldUpload());

    // From now on saves reach the cloud, with the adopted progress.
    ASSERT_TRUE(main->SaveGame());
    Frame();
    EXPECT_EQ(account->GetRecords().commits, 1);
    EXPECT_GE(CloudPlayTime(), 100 * HOUR);
}

TEST_F(CloudStartTest, AHeldSaveOfARicherLocalGameGoesOutAfterTheComparison) {
    LocalSave(50 * HOUR);
    CloudCopy(10 * HOUR);
    StartGame();
    ASSERT_TRUE(main->SaveGame());
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(account->GetRecords().commits, 1);
    EXPECT_NEAR(CloudPlayTime(), 50 * HOUR, 1.0f);
}

} // namespace

namespace {

class FreshInstallTest : public CloudStartTest, public ::testing::WithParamInterface<int> {};

// No save files at all; the account answers only after the given number of frames, while the game
// saves now and then (first start, level play).
TEST_P(FreshInstallTest, KeepsTheRicherCloudCopyWheneverTheConnectionArrives) {
    const int connectionFrame = GetParam();
    CloudCopy(100 * HOUR);
    StartGame();
    EXPECT_LT(main->PlayTime, 1.0f) << "a fresh record";
    for (int frame = 0; frame < connectionFrame; ++frame) {
        Frame(false);
        if (frame % 90 == 0) {
            ASSERT_TRUE(main->SaveGame());
        }
    }
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
        ASSERT_TRUE(main->SaveGame());
    }
    EXPECT_NEAR(main->PlayTime, 100 * HOUR, 1.0f);
    // Every upload after the adoption carries the adopted progress; nothing poorer went out.
    EXPECT_GE(CloudPlayTime(), 100 * HOUR);
    EXPECT_FALSE(cloud->HasHeldUpload());
    SaveData fromDisk;
    kvSaveRWWrapperFilename files(SaveData::SaveFileName().c_str(), KVFILE_SCRAMBLED);
    ASSERT_TRUE(fromDisk.LoadGame(files));
    EXPECT_NEAR(fromDisk.PlayTime, 100 * HOUR, 1.0f) << "later local saves keep the adopted progress";
}

INSTANTIATE_TEST_SUITE_P(ConnectionAfter, FreshInstallTest, ::testing::Values(0, 1, 2 * 60, 8 * 60),
                         [](const auto& param) { return "Frame" + std::to_string(param.param); });

} // namespace

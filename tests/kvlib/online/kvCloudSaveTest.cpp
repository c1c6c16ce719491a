/*
 * Checks the cloud save front end at two levels. The first fixture puts kvCloudSave on top of a
 * recording fake, and each test plays the back end by hand: it sets the fake's flags, calls Update
 * to let time pass and calls LoadingCompleted or SavingCompleted as the answer. The later fixtures
 * run the same front end over the Play Games connection and a desktop account, where answers
 * arrive as frames are run. The thread through both is the start-up comparison: uploads are held
 * until one load has succeeded, and failed loads are retried until then. The loading-screen
 * content that waits for a pending load is tested at both levels.
 */
#include "OnlineTestSupport.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/online/kvCloudSave.h"
#include "kvlib/online/kvCloudSaveContent.h"
#include "kvlib/online/kvCloudSaveGPGInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using online_test::Bytes;

namespace {

// A back end whose state the test sets and whose calls it records.
class FakeCloud : public kvCloudSaveInterface {
  public:
    // Recording is all the fake does: it neither raises a flag nor reports completion. A test that
    // needs a load or save "under way" sets loading or saving itself, and the answer comes from a
    // direct call on cloud.
    void SaveToCloud(const Block& bytes, float playTimeSeconds) override {
        uploads.push_back(bytes);
        playTimes.push_back(playTimeSeconds);
    }
    void LoadFromCloud() override { ++loads; }
    bool IsConnected() const override { return connected; }
    bool IsDisconnected() const override { return disconnected; }
    bool IsLoading() const override { return loading; }
    bool IsSaving() const override { return saving; }
    bool IsSupported() const override { return supported; }
    void Connect() override { ++connects; }
    void Disconnect() override { ++disconnects; }
    std::string GetLocId() const override { return "fake"; }

    // The defaults describe a back end that is ready, connected and idle, so a load asked for in a
    // test that changes nothing starts at once, without an Update.
    bool connected = true;
    bool disconnected = false;
    bool loading = false;
    bool saving = false;
    bool supported = true;
    int loads = 0;
    int connects = 0;
    int disconnects = 0;
    std::vector<Block> uploads;
    std::vector<float> playTimes;
};

// The front end owns the fake; the fixture keeps a raw pointer to it for setting flags and reading
// records. That pointer is valid only as long as cloud lives.
class kvCloudSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Wrapping the id in brackets lets a test see which text was looked up, without depending
        // on any translation: "csnotsupported" comes back as "[csnotsupported]".
        kvOnlineText::SetLookup([](const std::string& id) { return "[" + id + "]"; });
        auto owned = std::make_unique<FakeCloud>();
        fake = owned.get();
        cloud = std::make_unique<kvCloudSave>(std::move(owned));
    }
    void TearDown() override {
        // The front end goes first, while the text lookup is still installed. The instant flag and
        // the lookup are static and would otherwise carry over into the next test.
        cloud.reset();
        kvGame::_googleplay_instant = false;
        kvOnlineText::SetLookup(nullptr);
    }

    // A load whose callback writes down what it got.
    bool Load() {
        // The callback captures the fixture, so a load left unanswered must not outlive it;
        // TearDown destroys cloud before the fixture's members go.
        return cloud->LoadFromCloud([this](const std::vector<kvCloudSave::Block>& blocks, bool success) {
            answers.push_back({blocks, success});
        });
    }
    // The start-up comparison, answered with nothing: uploads flow from then on.
    void Compare() {
        // A failing ASSERT here leaves this helper but not the test that called it. The load
        // counts in fake->loads, so a test that uses Compare starts from one load, while its
        // answer is wiped below.
        ASSERT_TRUE(Load());
        cloud->LoadingCompleted({}, true);
        answers.clear();
    }

    // One entry per callback run, so the size of answers also tells how often a callback was
    // called.
    struct Answer {
        std::vector<kvCloudSave::Block> blocks;
        bool success;
    };
    FakeCloud* fake = nullptr;
    std::unique_ptr<kvCloudSave> cloud;
    std::vector<Answer> answers;
};

} // namespace

TEST_F(kvCloudSaveTest, WithoutAnInterfaceNothingLoadsOrSends) {
    cloud.reset();
    kvCloudSave bare(nullptr);
    EXPECT_FALSE(bare.LoadFromCloud([](const auto&, bool) {}));
    EXPECT_EQ(bare.GetLocId(), "");
    // No expectation follows these two calls: the test passes if they return normally with no
    // interface behind them.
    bare.SaveToCloud(Bytes("x"), 1);
    bare.Update(0);
}

TEST_F(kvCloudSaveTest, ALoadWhileNotReadyWaitsAndStartsOnceTheInterfaceIsReady) {
    // A load asked for while signed out is accepted and returns true, but it is parked as pending.
    // Update is what starts it later, once the back end is both connected and idle.
    fake->connected = false;
    EXPECT_TRUE(Load());
    EXPECT_TRUE(cloud->IsLoadPending());
    cloud->Update(0);
    EXPECT_EQ(fake->loads, 0);
    fake->connected = true;
    fake->saving = true;
    cloud->Update(0);
    EXPECT_EQ(fake->loads, 0) << "connected but busy is not ready";
    fake->saving = false;
    cloud->Update(0);
    // The fake still reports loading as false here, so the second Update would start another load
    // if the pending mark had not been cleared by the first.
    cloud->Update(0);
    EXPECT_EQ(fake->loads, 1) << "starts once";
    EXPECT_FALSE(cloud->IsLoadPending());
    cloud->LoadingCompleted({Bytes("b")}, true);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].blocks, std::vector<kvCloudSave::Block>{Bytes("b")});
    EXPECT_TRUE(answers[0].success);
    // A second answer with no load behind it must not reach the old callback; the count stays at
    // one.
    cloud->LoadingCompleted({}, true);
    EXPECT_EQ(answers.size(), 1u) << "the callback is dropped after its answer";
}

TEST_F(kvCloudSaveTest, AnUnsupportedBackEndRefusesWithItsError) {
    fake->supported = false;
    EXPECT_FALSE(Load());
    EXPECT_EQ(cloud->GetLastError(), "[csnotsupported]");
    EXPECT_EQ(fake->loads, 0);
    // Clearing the text first proves that the error checked below was set again by the calls that
    // follow, and is not left over from the refused load.
    cloud->SetLastError("");
    cloud->LoadingCompleted({}, true);
    cloud->SaveToCloud(Bytes("x"), 1);
    EXPECT_EQ(cloud->GetLastError(), "[csnotsupported]");
    EXPECT_TRUE(fake->uploads.empty());
}

// There is room for one pending callback. The second request overwrites the first, so the single
// answer reaches the second callback alone, and the first is not told that it was replaced.
TEST_F(kvCloudSaveTest, ALaterLoadReplacesThePendingCallback) {
    fake->connected = false;
    int first = 0, second = 0;
    cloud->LoadFromCloud([&](const auto&, bool) { ++first; });
    cloud->LoadFromCloud([&](const auto&, bool) { ++second; });
    fake->connected = true;
    cloud->Update(0);
    cloud->LoadingCompleted({}, false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(kvCloudSaveTest, ASaveWhileALoadIsUnderWayIsSkippedWithoutError) {
    // Without the comparison the block would be held for later instead of skipped, and the test
    // would look at the wrong rule.
    Compare();
    fake->loading = true;
    cloud->SaveToCloud(Bytes("x"), 5);
    EXPECT_TRUE(fake->uploads.empty());
    EXPECT_EQ(cloud->GetLastError(), "");
    fake->loading = false;
    // Only "y" is in the uploads afterwards, which shows that "x" was dropped for good and not
    // queued behind the load.
    cloud->SaveToCloud(Bytes("y"), 6);
    EXPECT_EQ(fake->uploads, std::vector<kvCloudSave::Block>{Bytes("y")});
    EXPECT_EQ(fake->playTimes, std::vector<float>{6});
}

TEST_F(kvCloudSaveTest, AnEmptyBlockIsNeverSent) {
    // With the hold lifted first, an empty upload list can only mean that the empty block itself
    // was refused.
    Compare();
    cloud->SaveToCloud({}, 5);
    EXPECT_TRUE(fake->uploads.empty());
}

TEST_F(kvCloudSaveTest, UploadsWaitForTheStartUpComparisonAndOnlyTheLatestGoesOut) {
    cloud->SaveToCloud(Bytes("first"), 1);
    // The hold keeps one block: "second" takes the place of "first", so an older state is not sent
    // ahead of a newer one.
    cloud->SaveToCloud(Bytes("second"), 2);
    cloud->Update(0);
    EXPECT_TRUE(fake->uploads.empty());
    EXPECT_TRUE(cloud->HasHeldUpload());
    ASSERT_TRUE(Load());
    cloud->LoadingCompleted({}, true);
    // No Update lies between the answer and this check: a successful answer releases the held
    // block itself when the back end is ready.
    EXPECT_EQ(fake->uploads, std::vector<kvCloudSave::Block>{Bytes("second")});
    EXPECT_FALSE(cloud->HasHeldUpload());
}

TEST_F(kvCloudSaveTest, AFailedComparisonKeepsHolding) {
    cloud->SaveToCloud(Bytes("poor"), 1);
    ASSERT_TRUE(Load());
    // A failure says nothing about what the cloud holds, so it does not count as the comparison.
    // Sending "poor" now could overwrite a better copy that was not read.
    cloud->LoadingCompleted({}, false);
    cloud->Update(0);
    EXPECT_TRUE(fake->uploads.empty());
    EXPECT_FALSE(cloud->IsStartupCompared());
}

TEST_F(kvCloudSaveTest, AFailedStartUpLoadIsRetriedWhileConnectedAfterGrowingPauses) {
    cloud->SaveToCloud(Bytes("held"), 1);
    ASSERT_TRUE(Load());
    ASSERT_EQ(fake->loads, 1);
    // Each failure waits twice as long as the one before, counted only while connected.
    float pause = kvCloudSave::FIRST_RETRY_PAUSE;
    // With a first pause of P the waits are P, 2P and 4P. In each round half the pause is counted,
    // ten pauses pass signed out and count for nothing, then the wait is brought to 0.01 s before
    // its end and finally past it.
    for (int failure = 1; failure <= 3; ++failure) {
        cloud->LoadingCompleted({}, false);
        EXPECT_TRUE(cloud->IsCloudCopyUnread());
        EXPECT_FLOAT_EQ(cloud->GetRetryIn(), pause) << "failure " << failure;
        cloud->Update(pause / 2);
        fake->connected = false;
        cloud->Update(10 * pause);
        EXPECT_EQ(fake->loads, failure) << "no retry while signed out";
        fake->connected = true;
        cloud->Update(pause / 2 - 0.01f);
        EXPECT_EQ(fake->loads, failure) << "failure " << failure;
        // The 0.02 s step crosses the remaining 0.01 s, with slack for float rounding on both
        // sides of the limit.
        cloud->Update(0.02f);
        EXPECT_EQ(fake->loads, failure + 1) << "failure " << failure;
        pause *= 2;
    }
    EXPECT_TRUE(fake->uploads.empty());
    // Every attempt answers the same comparison callback; the success ends the retries and
    // lets the held block go.
    cloud->LoadingCompleted({Bytes("cloud")}, true);
    // Three failures and one success, all through the callback given once at the start: entry 2 is
    // the last failure and entry 3 the success.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_FALSE(answers[2].success);
    EXPECT_TRUE(answers[3].success);
    EXPECT_EQ(answers[3].blocks, std::vector<kvCloudSave::Block>{Bytes("cloud")});
    EXPECT_FALSE(cloud->IsCloudCopyUnread());
    // A negative value means that no retry is scheduled; the long Update below confirms that the
    // load count stays at four.
    EXPECT_LT(cloud->GetRetryIn(), 0);
    EXPECT_EQ(fake->uploads, std::vector<kvCloudSave::Block>{Bytes("held")});
    cloud->Update(1000);
    EXPECT_EQ(fake->loads, 4);
}

TEST_F(kvCloudSaveTest, TheRetryPauseStopsGrowingAndCanBeCutShort) {
    ASSERT_TRUE(Load());
    // The pause cannot exceed the maximum, so one Update of that length is enough to fire the
    // retry in each round. Twenty doublings are meant to reach the cap well before the loop ends.
    for (int i = 0; i < 20; ++i) {
        cloud->LoadingCompleted({}, false);
        ASSERT_LE(cloud->GetRetryIn(), kvCloudSave::MAX_RETRY_PAUSE);
        cloud->Update(kvCloudSave::MAX_RETRY_PAUSE);
    }
    // The last Update has just started a retry, so no countdown is running until the next failure
    // sets one.
    EXPECT_FLOAT_EQ(cloud->GetRetryIn(), -1);
    cloud->LoadingCompleted({}, false);
    EXPECT_FLOAT_EQ(cloud->GetRetryIn(), kvCloudSave::MAX_RETRY_PAUSE);
    const int loads = fake->loads;
    cloud->RetryLoadNow();
    // No time passes in this Update, so the load it starts is due to RetryLoadNow and not to the
    // countdown.
    cloud->Update(0);
    EXPECT_EQ(fake->loads, loads + 1) << "asked for at once";
    // Busy back end: the retry waits for it to be idle.
    cloud->LoadingCompleted({}, false);
    cloud->RetryLoadNow();
    // The request to retry at once survives a busy back end: the Update during the save starts
    // nothing, and the first idle one does, again with no time passing.
    fake->saving = true;
    cloud->Update(0);
    EXPECT_EQ(fake->loads, loads + 1);
    fake->saving = false;
    cloud->Update(0);
    EXPECT_EQ(fake->loads, loads + 2);
}

TEST_F(kvCloudSaveTest, ALoadAfterTheComparisonIsNotRetried) {
    Compare();
    ASSERT_TRUE(Load());
    // Retries serve the start-up comparison alone. Once that is made, a failed load is answered
    // and left there, so the count stays at two: one load from Compare and one from this test.
    cloud->LoadingCompleted({}, false);
    EXPECT_FALSE(cloud->IsCloudCopyUnread());
    cloud->Update(1000);
    EXPECT_EQ(fake->loads, 2);
}

TEST_F(kvCloudSaveTest, AHeldBlockDiscardedByAnAdoptionIsNotSent) {
    cloud->SaveToCloud(Bytes("poor"), 1);
    // The callback runs inside LoadingCompleted before the held block is released, which gives the
    // game its chance to drop local progress when it adopts the cloud copy. If the release came
    // first, "poor" would already have been sent.
    ASSERT_TRUE(cloud->LoadFromCloud([this](const auto&, bool) { cloud->DiscardHeldUpload(); }));
    cloud->LoadingCompleted({Bytes("rich")}, true);
    cloud->Update(0);
    EXPECT_TRUE(fake->uploads.empty());
    // Discarding removes the one held block and does not stop later saves: the comparison is made,
    // so this one goes straight out.
    cloud->SaveToCloud(Bytes("after"), 3);
    EXPECT_EQ(fake->uploads, std::vector<kvCloudSave::Block>{Bytes("after")});
}

TEST_F(kvCloudSaveTest, AHeldBlockWaitsUntilTheInterfaceIsReady) {
    cloud->SaveToCloud(Bytes("held"), 1);
    ASSERT_TRUE(Load());
    // The comparison succeeds while the back end is busy, so the block passes the first condition
    // but not the second. It stays held until an Update finds the back end idle.
    fake->saving = true;
    cloud->LoadingCompleted({}, true);
    EXPECT_TRUE(fake->uploads.empty());
    fake->saving = false;
    cloud->Update(0);
    EXPECT_EQ(fake->uploads, std::vector<kvCloudSave::Block>{Bytes("held")});
}

TEST_F(kvCloudSaveTest, AFailedSaveSetsTheErrorAndASuccessfulOneDoesNot) {
    cloud->SavingCompleted(true);
    EXPECT_EQ(cloud->GetLastError(), "");
    // The success before it left the text empty, so this failure is the source of the error.
    cloud->SavingCompleted(false);
    EXPECT_EQ(cloud->GetLastError(), "[cstoclouderror]");
}

TEST_F(kvCloudSaveTest, ConnectAndDisconnectClearTheErrorAndForward) {
    cloud->SetLastError("e");
    cloud->Connect();
    EXPECT_EQ(cloud->GetLastError(), "");
    cloud->SetLastError("e");
    cloud->Disconnect();
    EXPECT_EQ(cloud->GetLastError(), "");
    EXPECT_EQ(fake->connects, 1);
    EXPECT_EQ(fake->disconnects, 1);
    EXPECT_EQ(cloud->GetLocId(), "fake");
}

// One row of the waiting table. An elapsed value of zero means that LoadUpdate is not called, so
// the row checks the answer straight after Load; waits is the expected "not loaded yet".
struct WaitCase {
    const char* name;
    bool instant;
    bool connected;
    bool disconnected;
    float elapsed;
    bool waits;
};

class kvCloudSaveContentTest : public kvCloudSaveTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(kvCloudSaveContentTest, OnlyAnInstantAppWaitsForAPendingLoadAtMostThreeSeconds) {
    const WaitCase& c = GetParam();
    kvGame::_googleplay_instant = c.instant;
    // Every row keeps the back end unconnected, so the load stays pending and the rows differ in
    // the reason for waiting or going on.
    fake->connected = c.connected;
    fake->disconnected = c.disconnected;
    ASSERT_TRUE(Load());
    kvCloudSaveContent content;
    EXPECT_EQ(content.GetName(), "CloudSave");
    EXPECT_TRUE(content.GetKeep());
    content.Load();
    if (c.elapsed > 0) content.LoadUpdate(c.elapsed);
    EXPECT_EQ(!content.IsLoaded(), c.waits);
}

// The limit itself still waits: 3 s is not past it, 3.1 s is. The rows with zero elapsed time must
// go on at once, one because the back end says it is disconnected and the other because the app is
// not an instant one.
INSTANTIATE_TEST_SUITE_P(
    Cases, kvCloudSaveContentTest,
    ::testing::Values(WaitCase{"InstantPendingWaits", true, false, false, 1, true},
                      WaitCase{"InstantAtThreeSecondsStillWaits", true, false, false, 3, true},
                      WaitCase{"InstantPastThreeSecondsGoesOn", true, false, false, 3.1f, false},
                      WaitCase{"InstantDisconnectedGoesOn", true, false, true, 0, false},
                      WaitCase{"InstalledGoesOn", false, false, false, 0, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(kvCloudSaveTest, TheContentStopsWaitingWhenTheLoadIsAnswered) {
    kvGame::_googleplay_instant = true;
    fake->connected = false;
    ASSERT_TRUE(Load());
    kvCloudSaveContent content;
    content.Load();
    ASSERT_FALSE(content.IsLoaded());
    fake->connected = true;
    cloud->Update(0);
    // The Update above turned the pending load into a started one. The fake does not raise its own
    // flag, so the test does; the content has to keep waiting in this second phase too.
    fake->loading = true;
    content.LoadUpdate(0.5f);
    EXPECT_FALSE(content.IsLoaded()) << "under way";
    fake->loading = false;
    cloud->LoadingCompleted({}, true);
    // The two steps add up to 1 s, well under the three second limit, so it is the answer that
    // ends the wait and not the time running out.
    content.LoadUpdate(0.5f);
    EXPECT_TRUE(content.IsLoaded());
}

// The Play Games back end over the desktop account.
class kvCloudSaveGPGTest : public online_test::GPGFixture {
  protected:
    void SetUp() override {
        GPGFixture::SetUp();
        // The front end is made before the connection starts, so it is in place when the silent
        // sign-in is answered. TearDown takes them apart in reverse.
        cloud = std::make_unique<kvCloudSave>();
        Start();
    }
    void TearDown() override {
        cloud.reset();
        GPGFixture::TearDown();
    }
    // One pass is one game frame with no time elapsed. The account's queued answers run first,
    // then the front end, and last the connection, whose Update calls the listeners. What an
    // answer reports to listeners therefore arrives after cloud->Update has run in that frame.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            account->RunPending();
            cloud->Update(0);
            gpg->Update(0);
        }
    }
    std::unique_ptr<kvCloudSave> cloud;
};

TEST_F(kvCloudSaveGPGTest, DescribesTheSlotByWholeHoursOfPlay) {
    kvOnlineText::SetLookup(
        [](const std::string& id) { return id == "cloudsave_playtime_hours" ? "%d h" : id; });
    // Hours are cut off, not rounded: 7199 s is one second short of two hours and gives 1. A
    // negative time counts as zero.
    EXPECT_EQ(kvCloudSaveGPGInterface::Description(7199), "1 h");
    EXPECT_EQ(kvCloudSaveGPGInterface::Description(7200), "2 h");
    EXPECT_EQ(kvCloudSaveGPGInterface::Description(3599), "0 h");
    EXPECT_EQ(kvCloudSaveGPGInterface::Description(-5), "0 h");
    // This is far more seconds than any integer type holds, so the hours are capped before
    // conversion. The cap has sixteen digits, so the text must be built with a 64-bit number
    // although the pattern says %d.
    EXPECT_EQ(kvCloudSaveGPGInterface::Description(3.0e38f), "1000000000000000 h");
}

TEST_F(kvCloudSaveGPGTest, LoadsTheSaveSlotAndUploadsWithPlayedTime) {
    kvOnlineText::SetLookup(
        [](const std::string& id) { return id == "cloudsave_playtime_hours" ? "%d h" : id; });
    account->Store().Put("save", StoredSnapshot{Bytes("cloud"), "", 0, 0, 5000});
    std::vector<kvCloudSave::Block> got;
    ASSERT_TRUE(cloud->LoadFromCloud([&](const auto& blocks, bool success) {
        EXPECT_TRUE(success);
        got = blocks;
    }));
    // The load comes before the save on purpose: its success is the start-up comparison, without
    // which the upload below would be held.
    Frames(3);
    EXPECT_EQ(got, std::vector<kvCloudSave::Block>{Bytes("cloud")});
    cloud->SaveToCloud(Bytes("local"), 7199);
    Frames(2);
    StoredSnapshot slot;
    ASSERT_TRUE(account->Store().Find("save", slot));
    EXPECT_EQ(slot.bytes, Bytes("local"));
    // Played time goes in as seconds and is stored as milliseconds, 7199 to 7199000, while the
    // description shows the same time as one whole hour.
    EXPECT_EQ(slot.playedTimeMs, 7199000);
    EXPECT_EQ(slot.description, "1 h");
}

TEST_F(kvCloudSaveGPGTest, AFailedSignInBecomesTheLastError) {
    SetSettings([](auto& settings) { settings.uiSignIn = kvGPGStatus::Failure(-3, "nope"); });
    // The silent sign-in is answered in this frame, so the failure that follows belongs to Connect
    // alone.
    Frames(1);
    cloud->Connect();
    Frames(1);
    EXPECT_EQ(cloud->GetLastError(), "[no_connection]\nnope");
}

TEST_F(kvCloudSaveGPGTest, AFailedLoadAnswersWithNoBlocks) {
    SetSettings([](auto& settings) { settings.failRead = true; });
    Frames(1);
    // The expectations inside the callback would pass unnoticed if it never ran, so the flag
    // proves that it did.
    bool called = false;
    ASSERT_TRUE(cloud->LoadFromCloud([&](const auto& blocks, bool success) {
        called = true;
        EXPECT_FALSE(success);
        EXPECT_TRUE(blocks.empty());
    }));
    Frames(2);
    EXPECT_TRUE(called);
}

// A read that times out, then an open that fails, then the account answers: the comparison is
// made and the upload held meanwhile reaches the slot.
TEST_F(kvCloudSaveGPGTest, TheStartUpLoadIsRetriedUntilTheComparisonIsMade) {
    account->Store().Put("save", StoredSnapshot{Bytes("cloud"), "", 0, 0, 5000});
    Frames(1);
    SetSettings([](auto& settings) { settings.readTimeout = true; });
    std::vector<bool> results;
    std::vector<kvCloudSave::Block> got;
    ASSERT_TRUE(cloud->LoadFromCloud([&](const auto& blocks, bool success) {
        results.push_back(success);
        if (success) got = blocks;
    }));
    cloud->SaveToCloud(Bytes("local"), 10);
    // Unlike Frames, this passes real time in quarter seconds, which the retry countdown needs in
    // order to run down.
    auto runSeconds = [&](float seconds) {
        for (float t = 0; t < seconds; t += 0.25f) {
            account->RunPending();
            cloud->Update(0.25f);
            gpg->Update(0.25f);
        }
    };
    runSeconds(1);
    ASSERT_EQ(results, std::vector<bool>{false});
    SetSettings([](auto& settings) {
        settings.readTimeout = false;
        settings.failOpen = true;
    });
    // The extra second leaves room for the retry to be answered after the pause has run out. The
    // next wait is twice as long, hence the doubled pause further down.
    runSeconds(kvCloudSave::FIRST_RETRY_PAUSE + 1);
    ASSERT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_EQ(account->GetRecords().commits, 0) << "held while the cloud copy is unread";
    SetSettings([](auto& settings) { settings.failOpen = false; });
    runSeconds(2 * kvCloudSave::FIRST_RETRY_PAUSE + 1);
    ASSERT_EQ(results, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(got, std::vector<kvCloudSave::Block>{Bytes("cloud")});
    EXPECT_TRUE(cloud->IsStartupCompared());
    StoredSnapshot slot;
    ASSERT_TRUE(account->Store().Find("save", slot));
    // The callback was given "cloud" and did not discard the held block, so "local" went out after
    // it and replaced the slot.
    EXPECT_EQ(slot.bytes, Bytes("local"));
}

TEST_F(kvCloudSaveGPGTest, AnInstantAppWaitsForTheCloudAtMostThreeSeconds) {
    kvGame::_googleplay_instant = true;
    ASSERT_TRUE(cloud->LoadFromCloud([](const auto&, bool) {}));
    kvCloudSaveContent silent;
    silent.Load();
    // No frames are run in this loop, so the sign-in answer stays queued and the load stays
    // pending. Three full seconds still wait; the half second after them passes the limit.
    for (int second = 0; second < 3; ++second) {
        silent.LoadUpdate(1.0f);
        EXPECT_FALSE(silent.IsLoaded()) << "the account has not answered after " << second + 1 << " s";
    }
    silent.LoadUpdate(0.5f);
    EXPECT_TRUE(silent.IsLoaded());

    ASSERT_TRUE(cloud->LoadFromCloud([](const auto&, bool) {}));
    kvCloudSaveContent answered;
    answered.Load();
    EXPECT_FALSE(answered.IsLoaded());
    Frames(3);
    // This content has counted a tenth of a second, so it is released by the answer and not by the
    // limit.
    answered.LoadUpdate(0.1f);
    EXPECT_TRUE(answered.IsLoaded()) << "the cloud copy arrived";
    kvGame::_googleplay_instant = false;
}

namespace {

// Keeps the design events that analytics sends.
class DesignEvents : public kvGameAnalyticsSDK {
  public:
    // The empty overrides satisfy the interface and leave no trace, so whatever ends up in events
    // came through AddDesignEvent.
    void AttachPlatform() override {}
    void SetEnabledInfoLog(bool) override {}
    void SetEnabledVerboseLog(bool) override {}
    void ConfigureAvailableCustomDimensions(int, const std::vector<std::string>&) override {}
    void ConfigureBuild(const std::string&) override {}
    void Initialize(const std::string&, const std::string&) override {}
    void SetCustomDimension(int, const std::string&) override {}
    void AddDesignEvent(const std::string& eventId) override { events.push_back(eventId); }
    void AddProgressionEvent(ProgressionStatus, const std::string&, const std::string&, const std::string&,
                             int) override {}
    std::vector<std::string> events;
};

} // namespace

TEST_F(kvCloudSaveTest, FailedLoadsAndSavesAreReportedToAnalytics) {
    DesignEvents sdk;
    // The recorder is declared outside the inner block so that it outlives the analytics object,
    // and the static pointers are cleared before it goes out of scope.
    kvAnalytics::SetSDKs(nullptr, &sdk);
    {
        kvAnalytics analytics;
        // The two successes come first and must add nothing; the two failures then give one event
        // each, in the order of the calls.
        cloud->LoadingCompleted({}, true);
        cloud->SavingCompleted(true);
        cloud->LoadingCompleted({}, false);
        cloud->SavingCompleted(false);
    }
    kvAnalytics::SetSDKs(nullptr, nullptr);
    EXPECT_EQ(sdk.events, (std::vector<std::string>{"ui:cloud_save:load_error", "ui:cloud_save:save_error"}));
}

// The same rules over the desktop account, where "not ready" comes from the real connection.
class kvCloudSaveGPGSignedOutTest : public kvCloudSaveGPGTest {
  protected:
    void SetUp() override {
        // This calls the base fixture directly and skips the parent's SetUp, which would start the
        // connection before the failing silent sign-in has been set.
        online_test::GPGFixture::SetUp();
        SetSettings([](auto& settings) { settings.silentSignIn = kvGPGStatus::Failure(-3, "silent"); });
        cloud = std::make_unique<kvCloudSave>();
        Start();
        Frames(1);
        ASSERT_EQ(gpg->GetState(), kvGPGConnectionState::DISCONNECTED);
        account->Store().Put("save", StoredSnapshot{Bytes("cloud"), "", 0, 0, 5000});
    }
    // A load whose callback writes down the blocks it got.
    bool Load() {
        return cloud->LoadFromCloud([this](const std::vector<kvCloudSave::Block>& blocks, bool success) {
            // A failed load is written down as a single "failed" block, so it cannot be mistaken
            // for a successful load that found nothing.
            answers.push_back(success ? blocks : std::vector<kvCloudSave::Block>{Bytes("failed")});
        });
    }
    std::vector<std::vector<kvCloudSave::Block>> answers;
};

TEST_F(kvCloudSaveGPGSignedOutTest, ALoadWhileSignedOutStartsOnceConnectedAndIdle) {
    EXPECT_TRUE(Load());
    EXPECT_TRUE(cloud->IsLoadPending());
    Frames(30);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(account->GetRecords().opened.empty()) << "no snapshot opened while signed out";

    // The player signs in; the first frame after the connection, a save of this run is under way.
    cloud->Connect();
    // Only the account's answers run here, not a whole frame: the connection becomes connected
    // before cloud->Update has had a chance to start the pending load.
    account->RunPending();
    ASSERT_EQ(gpg->GetState(), kvGPGConnectionState::CONNECTED);
    // This save goes to the connection directly and to another slot. It makes the back end busy
    // and leaves the "save" slot as it was, so the load must still return "cloud".
    gpg->SaveGame(Bytes("other"), "d", 0, 1, "other");
    cloud->Update(0);
    EXPECT_TRUE(cloud->IsLoadPending()) << "connected but saving is not idle";
    Frames(1);
    EXPECT_TRUE(answers.empty());
    Frames(2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::vector<kvCloudSave::Block>{Bytes("cloud")});
    EXPECT_FALSE(cloud->IsLoadPending());
    Frames(30);
    EXPECT_EQ(answers.size(), 1u) << "started once";
}

TEST_F(kvCloudSaveGPGSignedOutTest, ASaveWhileTheLoadIsUnderWayIsSkippedWithoutError) {
    cloud->Connect();
    Frames(1);
    // The start-up comparison has run, so uploads are no longer held.
    ASSERT_TRUE(Load());
    Frames(3);
    ASSERT_EQ(answers.size(), 1u);
    const int32_t commitsBefore = account->GetRecords().commits;

    // The connection is up and idle, so this load starts at once, and the save below meets it half
    // way.
    ASSERT_TRUE(Load());
    ASSERT_TRUE(gpg->IsLoading());
    cloud->SaveToCloud(Bytes("local"), 10);
    EXPECT_EQ(cloud->GetLastError(), "");
    EXPECT_FALSE(cloud->HasHeldUpload()) << "skipped, not kept for later";
    Frames(3);
    EXPECT_EQ(answers.size(), 2u);
    // The load has finished by now, so an unchanged commit count shows that the skipped block was
    // not sent afterwards either.
    EXPECT_EQ(account->GetRecords().commits, commitsBefore);
    StoredSnapshot slot;
    ASSERT_TRUE(account->Store().Find("save", slot));
    EXPECT_EQ(slot.bytes, Bytes("cloud"));
    EXPECT_EQ(cloud->GetLastError(), "");
}

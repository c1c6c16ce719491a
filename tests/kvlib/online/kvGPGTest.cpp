/*
 * Exercises the Play Games connection against a desktop account that queues its answers. A test
 * starts the connection, lets the account run its queue, which changes the connection's state, and
 * then calls Update, which passes the results to listeners. The fixture's listener writes each
 * result down as a short text such as "saved 1" or "loaded 0", and most expectations compare that
 * list, order included. One fixture puts the account on a worker thread to catch states that are
 * too short-lived to see otherwise.
 */
#include "OnlineTestSupport.h"

#include "kvlib/core/kvGame.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using online_test::Bytes;
using online_test::GPGFixture;
using State = kvGPGConnectionState;

namespace {

// The instant flag is static, so it is put back after each test, before the base fixture takes the
// connection down.
class kvGPGTest : public GPGFixture {
  protected:
    void TearDown() override {
        kvGame::_googleplay_instant = false;
        GPGFixture::TearDown();
    }
    void SignIn() {
        Start();
        Frame();
        ASSERT_EQ(gpg->GetState(), State::CONNECTED);
        // The "connected 1" event of the sign-in is dropped, so a test sees just the events it
        // causes itself.
        listener.events.clear();
    }
};

} // namespace

TEST(kvGPGStateText, NamesEveryStateAndFlagsOthers) {
    EXPECT_STREQ(kvGPG::_ConnStateToStr(0), "UNKNOWN");
    EXPECT_STREQ(kvGPG::_ConnStateToStr(1), "CONNECTED");
    EXPECT_STREQ(kvGPG::_ConnStateToStr(2), "DISCONNECTED");
    EXPECT_STREQ(kvGPG::_ConnStateToStr(3), "CONNECTING");
    EXPECT_STREQ(kvGPG::_ConnStateToStr(4), "DISCONNECTING");
    // Numbers beyond either end of the known range get a fixed text, so the result can be logged
    // without checking the number first.
    EXPECT_STREQ(kvGPG::_ConnStateToStr(5), "*invalid*");
    EXPECT_STREQ(kvGPG::_ConnStateToStr(-1), "*invalid*");
}

TEST_F(kvGPGTest, SilentSignInIsUnknownUntilTheServicesAnswerAndReachesListenersInUpdate) {
    Start();
    EXPECT_EQ(gpg->GetState(), State::UNKNOWN);
    // Running the queue changes the state at once, while the event waits for Update. Code that
    // polls the state can therefore see the connection before listeners hear of it.
    account->RunPending();
    EXPECT_EQ(gpg->GetState(), State::CONNECTED);
    EXPECT_TRUE(listener.events.empty()) << "listeners are called from Update only";
    gpg->Update(0);
    EXPECT_EQ(listener.events, std::vector<std::string>{"connected 1"});
}

TEST_F(kvGPGTest, SignOutGoesThroughDisconnectingAndTellsListeners) {
    SignIn();
    gpg->Disconnect();
    account->RunPending();
    EXPECT_EQ(gpg->GetState(), State::DISCONNECTED);
    gpg->Update(0);
    EXPECT_EQ(listener.events, std::vector<std::string>{"disconnected"});
}

// The transient states live between the two auth handlers: seen from the main thread while the
// worker thread sits in the stand-in's auth delay.
class kvGPGThreadTest : public kvGPGTest {
  protected:
    DesktopPlayGames::Mode Mode() const override { return DesktopPlayGames::Mode::THREAD; }
    // Polls about once a millisecond and gives up after 5000 tries, so a state that is never
    // reached fails the test and does not hang it.
    bool SeeState(State wanted) {
        for (int i = 0; i < 5000; ++i) {
            if (gpg->GetState() == wanted) return true;
            engine::Clock::sleepFor(0.001);
        }
        return false;
    }
};

TEST_F(kvGPGThreadTest, AuthStartedSetsConnectingAndDisconnecting) {
    SetSettings([](auto& settings) {
        // Without a silent sign-in, the first authentication is the one from Connect. The 0.3 s
        // delay keeps each transient state up for far longer than the polling step.
        settings.silentSignIn.reset();
        settings.authDelay = 0.3;
    });
    Start();
    gpg->Connect();
    EXPECT_TRUE(SeeState(State::CONNECTING));
    account->RunPending();
    EXPECT_EQ(gpg->GetState(), State::CONNECTED);
    gpg->Disconnect();
    EXPECT_TRUE(SeeState(State::DISCONNECTING));
    account->RunPending();
    EXPECT_EQ(gpg->GetState(), State::DISCONNECTED);
    // Both results have piled up by now; a single Update delivers them in the order in which they
    // happened.
    gpg->Update(0);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"connected 1", "disconnected"}));
}

TEST_F(kvGPGTest, FailedSignInCarriesTheLocalisedTextAndTheDebugString) {
    SetSettings([](auto& settings) {
        settings.silentSignIn = kvGPGStatus::Failure(kvGPGStatus::ERROR_NOT_AUTHORIZED, "no account");
    });
    Start();
    Frame();
    EXPECT_EQ(gpg->GetState(), State::DISCONNECTED);
    EXPECT_EQ(listener.events, std::vector<std::string>{"connected 0 [no_connection]\nno account"});
}

// signInScreens counts the screens that the connection opens by itself; the one that an explicit
// Connect opens is added in the test.
struct ReSignInCase {
    const char* name;
    bool instant;
    bool startedByConnect;
    size_t signInScreens;
};

class kvGPGReSignInTest : public kvGPGTest, public ::testing::WithParamInterface<ReSignInCase> {};

TEST_P(kvGPGReSignInTest, OpensTheSignInScreenAgainOnlyForAnInstantAppsOwnFailure) {
    const ReSignInCase& c = GetParam();
    kvGame::_googleplay_instant = c.instant;
    engine::LogCapture log;
    SetSettings([&](auto& settings) {
        // The sign-in screen is set to fail as well. The five frames below give a repeated attempt
        // time to show, so a count of one proves that the instant app asks again once and does not
        // loop.
        kvGPGStatus failure = kvGPGStatus::Failure(kvGPGStatus::ERROR_CANCELED, "refused");
        if (c.startedByConnect) {
            settings.silentSignIn.reset();
        } else {
            settings.silentSignIn = failure;
        }
        settings.uiSignIn = failure;
    });
    Start();
    if (c.startedByConnect) gpg->Connect();
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    size_t screens = log.count("sign-in screen");
    // Worked through the rows: an instant app's silent failure gives 1 + 0, an installed app's 0 +
    // 0, and a failed Connect 0 + 1, the screen that Connect itself opened.
    size_t expected = c.signInScreens + (c.startedByConnect ? 1 : 0);
    EXPECT_EQ(screens, expected);
    EXPECT_EQ(gpg->GetState(), State::DISCONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Cases, kvGPGReSignInTest,
                         ::testing::Values(ReSignInCase{"InstantSilentFailure", true, false, 1},
                                           ReSignInCase{"InstalledSilentFailure", false, false, 0},
                                           ReSignInCase{"InstantConnectFailure", true, true, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(kvGPGTest, LoadWithAnEmptyNameOpensTheSaveSlot) {
    SignIn();
    // An empty name stands for the slot "save". The test stores nothing there first, and the load
    // still reports success.
    gpg->LoadGame("");
    EXPECT_TRUE(gpg->IsLoading());
    Frame();
    EXPECT_FALSE(gpg->IsLoading());
    EXPECT_EQ(account->GetRecords().opened, std::vector<std::string>{"save"});
    EXPECT_EQ(listener.events, std::vector<std::string>{"loaded 1"});
}

TEST_F(kvGPGTest, SaveCommitsBytesPlayedTimeAndDescriptionThenLoadReadsThemBack) {
    SignIn();
    gpg->SaveGame(Bytes("block"), "two hours", 7, 7200.5, "");
    EXPECT_TRUE(gpg->IsSaving());
    Frame();
    StoredSnapshot slot;
    ASSERT_TRUE(account->Store().Find("save", slot));
    EXPECT_EQ(slot.bytes, Bytes("block"));
    // Seconds with a fraction become whole milliseconds: 7200.5 is stored as 7200500. The loaded
    // time goes the other way and is checked in whole seconds.
    EXPECT_EQ(slot.playedTimeMs, 7200500);
    EXPECT_EQ(slot.description, "two hours");
    EXPECT_EQ(slot.progressValue, 7);
    gpg->LoadGame("save");
    Frame();
    EXPECT_EQ(gpg->GetLoadedBytes(), Bytes("block"));
    EXPECT_EQ(gpg->GetLoadedTime(), slot.lastModifiedMs / 1000);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"saved 1", "loaded 1"}));
}

TEST_F(kvGPGTest, ASaveAndALoadFinishingInOneFrameAreReportedSavedFirst) {
    SignIn();
    // The load is asked for first, yet the save is reported first: the order of the events is
    // fixed by Update and does not follow the order of the requests.
    gpg->LoadGame("");
    gpg->SaveGame(Bytes("x"), "", 0, 1, "");
    Frame();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"saved 1", "loaded 1"}));
}

// inject switches on one fault in the account; the two flags say which of the two operations must
// then report failure.
struct FailureCase {
    const char* name;
    std::function<void(DesktopPlayGames::Settings&)> inject;
    bool loadFails;
    bool saveFails;
};

class kvGPGFailureTest : public kvGPGTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(kvGPGFailureTest, AFailedStepReportsFalseAndKeepsThePreviousBytes) {
    const FailureCase& c = GetParam();
    SignIn();
    account->Store().Put("save", StoredSnapshot{Bytes("old"), "", 0, 0, 1000});
    gpg->LoadGame("");
    Frame();
    ASSERT_EQ(gpg->GetLoadedBytes(), Bytes("old"));
    // The store is changed behind the connection's back, so "old" in the loaded bytes afterwards
    // can only be the earlier buffer, kept through the failed load.
    account->Store().Put("save", StoredSnapshot{Bytes("new"), "", 0, 0, 2000});
    SetSettings(c.inject);
    listener.events.clear();
    gpg->SaveGame(Bytes("mine"), "", 0, 1, "");
    gpg->LoadGame("");
    Frame();
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{std::string("saved ") + (c.saveFails ? "0" : "1"),
                                        std::string("loaded ") + (c.loadFails ? "0" : "1")}));
    if (c.loadFails) {
        EXPECT_EQ(gpg->GetLoadedBytes(), Bytes("old"));
    }
    // A failed operation has to lower its busy flag too, or callers that wait for an idle
    // connection would wait forever.
    EXPECT_FALSE(gpg->IsLoading());
    EXPECT_FALSE(gpg->IsSaving());
}

// Loading and saving both begin by opening the slot, so a failed open breaks both. Reading belongs
// to the load and committing to the save, so those faults leave the other operation working.
INSTANTIATE_TEST_SUITE_P(
    Cases, kvGPGFailureTest,
    ::testing::Values(FailureCase{"Open", [](auto& s) { s.failOpen = true; }, true, true},
                      FailureCase{"Read", [](auto& s) { s.failRead = true; }, true, false},
                      FailureCase{"ReadTimeout", [](auto& s) { s.readTimeout = true; }, true, false},
                      FailureCase{"Commit", [](auto& s) { s.failCommit = true; }, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(kvGPGTest, SnapshotsNeedASignedInAccount) {
    SetSettings([](auto& settings) { settings.silentSignIn.reset(); });
    Start();
    // With no sign-in both requests are still answered, each with a failure event, so a caller
    // waiting for its result is not left hanging.
    gpg->LoadGame("");
    gpg->SaveGame(Bytes("x"), "", 0, 1, "");
    Frame();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"saved 0", "loaded 0"}));
}

TEST_F(kvGPGTest, TheLastAddedListenerIsCalledFirstAndARemovedOneNotAtAll) {
    online_test::RecordingListener first, removed;
    std::vector<std::string> order;
    struct Named : kvGPGCbk {
        std::vector<std::string>* order;
        std::string name;
        void kvGPGConnected(bool, const std::string&) override { order->push_back(name); }
    } a, b;
    a.order = b.order = &order;
    a.name = "a";
    b.name = "b";
    kvGPG::AddCallbacks(&a);
    kvGPG::AddCallbacks(&b);
    kvGPG::AddCallbacks(&removed);
    kvGPG::RemoveCallbacks(&removed);
    Start();
    Frame();
    // The listeners are local objects and the list they are on is static, so they must come off it
    // before this function returns.
    kvGPG::RemoveCallbacks(&a);
    kvGPG::RemoveCallbacks(&b);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(removed.events.empty());
}

TEST_F(kvGPGTest, WithoutAnAccountEveryOperationFails) {
    DesktopPlayGames::ClearFactory();
    Start();
    Frame();
    EXPECT_EQ(gpg->GetState(), State::UNKNOWN) << "no silent sign-in without services";
    // The state leaves UNKNOWN only now: the failed Connect turns it into DISCONNECTED, and the
    // single Update below reports all three failures.
    gpg->Connect();
    gpg->LoadGame("");
    gpg->SaveGame(Bytes("x"), "", 0, 1, "");
    gpg->Update(0);
    EXPECT_EQ(gpg->GetState(), State::DISCONNECTED);
    ASSERT_EQ(listener.events.size(), 3u);
    // Searching from position 0 makes this a prefix test; the debug text after the line break is
    // left open.
    EXPECT_EQ(listener.events[0].rfind("connected 0 [no_connection]\n", 0), 0u);
    EXPECT_EQ(listener.events[1], "saved 0");
    EXPECT_EQ(listener.events[2], "loaded 0");
}

TEST_F(kvGPGTest, DestroyingTheConnectionCancelsAnswersStillQueued) {
    SignIn();
    gpg->LoadGame("");
    gpg->SaveGame(Bytes("x"), "", 0, 1, "");
    // Makes sure that there is something to cancel, since the zero after the reset would prove
    // nothing with an empty queue.
    EXPECT_GT(account->PendingTasks(), 0u);
    kvGPG::RemoveCallbacks(&listener);
    // Destroying the connection must take its queued answers with it, because they would otherwise
    // run against an object that is gone. RunPending returning zero confirms that none did.
    gpg.reset();
    EXPECT_EQ(account->PendingTasks(), 0u);
    EXPECT_EQ(account->RunPending(), 0u);
}

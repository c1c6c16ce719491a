/*
 * Runs the online services against the fake server as the game uses them: mostly through kvGPG,
 * with the account, the HTTP client and the main thread queue moved on by hand in each frame. The
 * account is installed as the factory for kvGPG's services, and the tests compare three views:
 * what the listener was told, what the account still has waiting, and what the server received or
 * stored. Other devices and later runs are further NetworkAccount objects on the same server, with
 * a directory of their own or the one of the first account.
 */
#include "platform/online/NetworkGameServices.h"

#include "../../../engine/io/TempDir.h"
#include "../OnlineTestSupport.h"
#include "FakeGameServer.h"

#include "kvlib/online/kvGPG.h"
#include "kvlib/online/kvLeaderboards.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace {

using engine::testing_support::TempDir;
using online_test::FakeGameServer;
using online_test::RecordingListener;

class NetworkGameServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Gives each text as its id in brackets, so the tests need no loaded text table.
        kvOnlineText::SetLookup([](const std::string& id) { return "[" + id + "]"; });
        engine::HttpClient::reset();
        engine::MainThreadQueue::getInstance().drain();
        transport->setHandler([this](const engine::HttpRequest& request) { return server.Answer(request); });
        engine::HttpClient::getInstance()->setTransport(transport);
        account = std::make_shared<NetworkAccount>(server.base, dir.path() + "/online");
        account->SetBoardScreen([this](const NetworkAccount::Board& board) { shown.push_back(board); });
        // Has to come before Start, where kvGPG is created and installed.
        NetworkAccount::InstallFactory(account);
    }
    // Goes from user to used: the listener leaves the connection first, then connection, factory
    // and account go, and the HTTP client last. The listener is declared after gpg and would be
    // destroyed before it, so it must not stay registered until then.
    void TearDown() override {
        if (gpg) kvGPG::RemoveCallbacks(&listener);
        gpg.reset();
        kvGPGServices::SetFactory(nullptr);
        account.reset();
        engine::HttpClient::reset();
        engine::MainThreadQueue::getInstance().drain();
        kvOnlineText::SetLookup(nullptr);
    }
    kvGPG& Start() {
        gpg = std::make_unique<kvGPG>();
        kvGPG::AddCallbacks(&listener);
        gpg->Install();
        return *gpg;
    }
    // The connection is updated last, so it sees the answers delivered in this same frame. Only
    // the fixture's account is updated, but other accounts share the transport and the queue, so
    // their answers arrive here too.
    void Frame(double dt = 1.0 / 60) {
        account->Update(dt);
        transport->advance(dt);
        engine::MainThreadQueue::getInstance().drain();
        if (gpg) gpg->Update(static_cast<float>(dt));
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 0.25)
            Frame(0.25);
    }
    // Includes requests that got a network failure, which the retry test below relies on.
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(server.seen.begin(), server.seen.end(), call));
    }

    TempDir dir;
    FakeGameServer server;
    std::shared_ptr<engine::ScriptedHttpTransport> transport =
        std::make_shared<engine::ScriptedHttpTransport>();
    std::shared_ptr<NetworkAccount> account;
    std::unique_ptr<kvGPG> gpg;
    RecordingListener listener;
    std::vector<NetworkAccount::Board> shown;
};

TEST_F(NetworkGameServicesTest, SignsInSilentlyAndAFreshDeviceOnlyCreatesItsSlot) {
    kvGPG& connection = Start();
    Frame();
    EXPECT_EQ(connection.GetState(), kvGPGConnectionState::CONNECTED);
    EXPECT_EQ(listener.events, std::vector<std::string>{"connected 1"});
    EXPECT_EQ(account->GetName(), "Brave Otter 1");

    // An empty name stands for the slot that the server knows as "save".
    connection.LoadGame("");
    Frame();
    EXPECT_EQ(listener.events.back(), "loaded 1") << "a player made now has an empty slot";
    EXPECT_TRUE(connection.GetLoadedBytes().empty());
    EXPECT_EQ(Count("GET /v1/me/saves/save"), 0u) << "and nothing to read";

    connection.SaveGame({1, 2, 3, 250}, "Play time: 0 h", 0, 42.5, "");
    // The listener hears of the save after this frame; the server's slot is looked at one frame
    // later.
    Frame();
    EXPECT_EQ(listener.events.back(), "saved 1");
    Frame();
    ASSERT_EQ(server.slots.count("p1/save"), 1u);
    // 250 is 0xfa. The bytes contain no zero, which would end this literal early.
    EXPECT_EQ(server.slots["p1/save"].body, std::string("\x01\x02\x03\xfa"));
    // 42.5 seconds go out as whole seconds, with the half dropped.
    EXPECT_EQ(server.slots["p1/save"].playSeconds, "42");
    EXPECT_EQ(account->Waiting(), 0u);

    // The next run reads it back with its version.
    gpg.reset();
    // The reference connection points to the object just destroyed, so the rest of the test goes
    // through gpg.
    Start();
    Frame();
    gpg->LoadGame("");
    Frame();
    EXPECT_EQ(gpg->GetLoadedBytes(), (std::vector<uint8_t>{1, 2, 3, 250}));
    EXPECT_EQ(account->Client().Version("save"), server.slots["p1/save"].version);
}

TEST_F(NetworkGameServicesTest, APlayerMadeNowReadsNoSlotAJoinedOrKnownOneReadsFirst) {
    kvGPGServices::Config config;
    config.snapshots = true;
    // Opens the slot as the game does at its start: the bytes, or nullopt.
    auto open = [this](NetworkGameServices& services, const std::string& name) {
        std::optional<std::vector<uint8_t>> bytes;
        services.Open(name, kvGPGConflictPolicy::LONGEST_PLAYTIME,
                      [&](const kvGPGStatus& status, const kvGPGSnapshotMetadata& metadata) {
                          std::vector<uint8_t> read;
                          if (IsSuccess(status) && IsSuccess(services.ReadBlocking(0, metadata, read)))
                              bytes = read;
                      });
        Frame();
        return bytes;
    };
    // The empty deleter makes the pointer a plain view: the caller keeps the account and must let
    // it outlive the services. In nextRun the services are declared after the account and so go
    // first.
    auto device = [&config](NetworkAccount& of) {
        return std::make_unique<NetworkGameServices>(
            std::shared_ptr<NetworkAccount>(&of, [](NetworkAccount*) {}), config);
    };

    // Made now: empty slots, none read. A copy that is there after all (a write whose answer was
    // lost) is still weighed: the first write only creates, and the server's copy has more play.
    std::unique_ptr<NetworkGameServices> first = device(*account);
    Frame();
    EXPECT_EQ(open(*first, "save"), std::vector<uint8_t>{});
    // Put straight into the server's map, so the client knows nothing of it. Its 600 seconds of
    // play are what lets it win over the one byte committed below.
    server.slots["p1/save"] = {"\"v1\"", "\x07\x07", "600"};
    kvGPGSnapshotMetadata save;
    save.valid = true;
    save.name = "save";
    ASSERT_TRUE(IsSuccess(first->CommitBlocking(save, {}, {6})));
    Run(1);
    EXPECT_EQ(server.slots["p1/save"].body, "\x07\x07");
    // The server's copy reached the client inside the 412 answer to its write, so no read was
    // needed. That answer also brought the version that makes the next run read this slot.
    EXPECT_EQ(Count("GET /v1/me/saves/save"), 0u);

    // The next runs of this device, still the player's only one: the slot it has a version of is
    // read, one it never had answered is not.
    auto nextRun = [&](const std::string& slot) {
        NetworkAccount again(server.base, dir.path() + "/online");
        std::unique_ptr<NetworkGameServices> services = device(again);
        Frame();
        return open(*services, slot);
    };
    EXPECT_EQ(nextRun("save"), (std::vector<uint8_t>{7, 7}));
    // A slot that was skipped and one that is read but missing both open as empty, so only the
    // request counts below tell the two apart.
    EXPECT_EQ(nextRun("never"), std::vector<uint8_t>{});
    EXPECT_EQ(Count("GET /v1/me/saves/save"), 1u);
    EXPECT_EQ(Count("GET /v1/me/saves/never"), 0u);

    // Once a code exists another device may write: a slot not opened yet is read, in this run
    // and the next ones.
    account->MakeLinkCode([](std::string) {});
    Frame();
    EXPECT_EQ(open(*first, "later"), std::vector<uint8_t>{});
    EXPECT_EQ(nextRun("never"), std::vector<uint8_t>{});
    EXPECT_EQ(Count("GET /v1/me/saves/later"), 1u);
    EXPECT_EQ(Count("GET /v1/me/saves/never"), 1u);

    // A device that joins by that code was made a player of its own first: it reads all the same.
    TempDir joined;
    NetworkAccount second(server.base, joined.path());
    std::unique_ptr<NetworkGameServices> secondServices = device(second);
    Frame();
    // Guards the begin() below, which must not be dereferenced on an empty map. The claim then
    // erases the code.
    ASSERT_EQ(server.codes.size(), 1u);
    second.EnterLinkCode(server.codes.begin()->first, [](bool) {});
    Frame();
    ASSERT_EQ(second.Client().GetAccount().player, "p1");
    EXPECT_EQ(open(*secondServices, "save"), (std::vector<uint8_t>{7, 7}));

    // The known player on a new device, its account file carried over: reads first.
    TempDir carried;
    // Only the account file goes along. The bytes {7, 7} come from p1's slot, so reading them also
    // shows that the file made this device p1 and not a new player.
    std::filesystem::copy_file(dir.path() + "/online/" + OnlineClient::ACCOUNT_FILE,
                               carried.path() + "/" + OnlineClient::ACCOUNT_FILE);
    NetworkAccount third(server.base, carried.path());
    std::unique_ptr<NetworkGameServices> thirdServices = device(third);
    Frame();
    EXPECT_EQ(open(*thirdServices, "save"), (std::vector<uint8_t>{7, 7}));
    // One read each by the next run, the joined device and the device with the carried file; the
    // first account's services add none.
    EXPECT_EQ(Count("GET /v1/me/saves/save"), 3u);
}

TEST_F(NetworkGameServicesTest, AFirstRunWithoutAServerSignsInOnceOneAnswers) {
    server.down = true;
    kvGPG& connection = Start();
    Frame();
    EXPECT_EQ(connection.GetState(), kvGPGConnectionState::DISCONNECTED);
    // The waits between tries are 2, 4 and 8 s, which puts the tries at 0, 2, 6 and 14 s. This run
    // ends just past 7 s, after the third, and the next one passes 14 s.
    Run(7);
    EXPECT_EQ(listener.events.size(), 1u) << "the quiet retries report nothing";
    server.down = false;
    Run(10);
    EXPECT_EQ(connection.GetState(), kvGPGConnectionState::CONNECTED);
    EXPECT_EQ(listener.events.back(), "connected 1");
    EXPECT_EQ(Count("POST /v1/players"), 4u) << "at 0, 2, 6 s down, then 14 s up";
}

TEST_F(NetworkGameServicesTest, UnlocksAndStepsGoOutMergedAndOnlyForward) {
    Start();
    Frame();
    server.down = true;
    gpg->GetServices()->UnlockAchievement("ach_first");
    gpg->GetServices()->SetAchievementStepsAtLeast("ach_ten", 3);
    // A lower count after a higher one must not win: the merged record still carries 3.
    gpg->GetServices()->SetAchievementStepsAtLeast("ach_ten", 2);
    gpg->GetServices()->UnlockAchievement("ach_daily");
    Frame();
    EXPECT_EQ(account->Waiting(), 1u) << "one record, merged";
    server.down = false;
    Run(3);
    EXPECT_EQ(account->Waiting(), 0u);
    EXPECT_EQ(server.achievements["p1"]["ach_ten"]["steps"].asInt(), 3);
    EXPECT_TRUE(server.achievements["p1"]["ach_daily"]["unlocked"].asBool());
    EXPECT_FALSE(server.achievements["p1"]["ach_ten"]["unlocked"].asBool());

    // Filled by reference from the callback, which runs during the next Frame.
    std::vector<kvGPGAchievementInfo> fetched;
    gpg->GetServices()->FetchAllAchievements(
        [&fetched](kvGPGStatus, std::vector<kvGPGAchievementInfo> list) { fetched = std::move(list); });
    Frame();
    ASSERT_EQ(fetched.size(), 3u);
    // The server lists ids in sorted order: ach_daily, ach_first, ach_ten. That is why the last
    // one queued is looked for at index 0.
    EXPECT_EQ(fetched[2].Id(), "ach_ten") << "in the order the server gave";
    EXPECT_EQ(fetched[2].Type(), kvGPGAchievementInfo::INCREMENTAL);
    EXPECT_EQ(fetched[2].CurrentSteps(), 3);
    EXPECT_EQ(fetched[0].State(), kvGPGAchievementInfo::UNLOCKED);
}

TEST_F(NetworkGameServicesTest, ADailyWinSendsItsMovesAndReportsItsRankOrThatItWaits) {
    kvLeaderboards boards;
    Start();
    Frame();
    boards.InitLeaderboards({"daily-2026-12-26", "daily-streak"});
    server.down = true;
    // The first argument is the index in the list given to InitLeaderboards, so 0 is the daily
    // board, whose day becomes part of the request path.
    boards.SubmitScore(0, 61234, {"ins 0 C", "del 4", "inv 4"});
    boards.SubmitScore(1, 3);
    Frame();
    EXPECT_EQ(boards.GetOutcome("daily-2026-12-26").state, kvScoreOutcome::State::WAITING);
    server.down = false;
    Run(3);
    kvScoreOutcome outcome = boards.GetOutcome("daily-2026-12-26");
    EXPECT_EQ(outcome.state, kvScoreOutcome::State::RANKED);
    EXPECT_EQ(outcome.rank, 1);
    EXPECT_EQ(outcome.of, 1);
    // How many tries failed while the server was down is left open; only a rise from here on would
    // mean that an accepted result was sent again.
    size_t tries = Count("POST /v1/daily/2026-12-26/result");
    Run(10);
    EXPECT_EQ(Count("POST /v1/daily/2026-12-26/result"), tries) << "accepted: never sent again";
    auto sent = std::find(server.seen.rbegin(), server.seen.rend(), "POST /v1/daily/2026-12-26/result");
    // Turns the reverse iterator into a forward index: for a match in the last of 5 entries, rend
    // minus sent is 5, and 5 - 1 gives index 4, which is also the place of its body.
    EXPECT_EQ(server.bodies[static_cast<size_t>(server.seen.rend() - sent - 1)],
              R"({"moves":["ins 0 C","del 4","inv 4"],"time_ms":61234})");
    EXPECT_EQ(server.best["p1/2026-12-26"], 61234);

    // A refused result: the outcome says so, and nothing is sent again.
    boards.InitLeaderboards({"daily-2026-12-27"});
    // Answers the next request, whichever it is, so nothing else may be waiting. It serves once: a
    // second send would reach the normal route, which accepts these moves, so the refused state
    // below also speaks against a resend.
    server.forced = {engine::ScriptedHttpTransport::text(422, R"({"error":"illegal_move","index":1})")};
    boards.SubmitScore(0, 50000, {"del 99"});
    Run(5);
    EXPECT_EQ(boards.GetOutcome("daily-2026-12-27").state, kvScoreOutcome::State::REFUSED);
    EXPECT_EQ(account->Waiting(), 0u);
}

TEST_F(NetworkGameServicesTest, TheBoardShowsTheTopAndMyRowAndOfflineTheLastOneReadMarkedSo) {
    Start();
    Frame();
    // Twelve players at 1000 to 1011 ms, ahead of p1 at 5000 ms, which puts p1 at rank 13.
    for (int i = 0; i < 12; ++i) {
        std::string id = "q" + std::to_string(i);
        server.names[id] = "Player " + std::to_string(i);
        server.best[id + "/2026-12-26"] = 1000 + i;
    }
    server.best["p1/2026-12-26"] = 5000;
    gpg->GetServices()->ShowLeaderboardUI("daily-2026-12-26", nullptr);
    Frame();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].current);
    // The server sends all 13 rows and, apart from them, the player's own. The client keeps ten
    // and adds its own row as the eleventh, at index 10 with its true rank.
    ASSERT_EQ(shown[0].rows.size(), 11u);
    EXPECT_EQ(shown[0].rows[0].name, "Player 0");
    EXPECT_EQ(shown[0].rows[10].rank, 13);
    EXPECT_TRUE(shown[0].rows[10].mine);

    server.down = true;
    gpg->GetServices()->ShowLeaderboardUI("daily-2026-12-26", nullptr);
    Frame();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[1].current);
    EXPECT_EQ(shown[1].rows.size(), 11u);
    // Kept across runs.
    NetworkAccount again(server.base, dir.path() + "/online");
    std::vector<NetworkAccount::Board> later;
    again.SetBoardScreen([&later](const NetworkAccount::Board& board) { later.push_back(board); });
    again.ShowBoard("daily-2026-12-26");
    Frame();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].rows.size(), 11u);
    EXPECT_FALSE(later[0].current);
}

TEST_F(NetworkGameServicesTest, ARevokedTokenDisconnectsAndASecondDeviceJoinsWithACode) {
    Start();
    Frame();
    std::string code;
    account->MakeLinkCode([&code](std::string made) { code = std::move(made); });
    Frame();
    // The server's first code is K7Q2M9X0, which the second device enters below.
    ASSERT_EQ(code.size(), 8u);

    // The second device: its own save directory, its own player at first.
    TempDir other;
    NetworkAccount second(server.base, other.path());
    bool joined = false;
    second.Client().SignIn([](bool, const std::string&) {});
    Frame();
    EXPECT_EQ(second.Client().GetAccount().player, "p2");
    // The server compares codes exactly, so the client has to remove the spaces and the hyphen and
    // raise the letters before it sends this.
    second.EnterLinkCode(" k7q2-m9x0 ", [&joined](bool ok) { joined = ok; });
    Frame();
    EXPECT_TRUE(joined);
    EXPECT_EQ(second.Client().GetAccount().player, "p1");
    // Its progress was never weighed against the player's cloud copy: no slot write this run.
    NetworkGameServices secondServices(std::shared_ptr<NetworkAccount>(&second, [](NetworkAccount*) {}), {});
    kvGPGSnapshotMetadata slot;
    slot.valid = true;
    slot.name = "save";
    // The refusal comes at once and leaves nothing waiting, so the bytes of this device cannot
    // replace the player's save later.
    EXPECT_FALSE(IsSuccess(secondServices.CommitBlocking(slot, {}, {1, 2, 3})));
    EXPECT_EQ(second.Waiting(), 0u);
    EXPECT_EQ(second.GetName(), account->GetName());

    // Takes away all tokens but leaves names, saves and results, so the next call that needs a
    // player gets 401.
    server.players.clear();
    // Any call that needs a token would do; its result is not wanted here, only the 401 that makes
    // the account disconnect.
    gpg->GetServices()->FetchAllAchievements(nullptr);
    Frame();
    Frame();
    EXPECT_EQ(gpg->GetState(), kvGPGConnectionState::DISCONNECTED);
    EXPECT_EQ(listener.events.back(), "disconnected");
    EXPECT_EQ(account->GetStatus(), kvOnlineAccount::Status::NOT_CONNECTED);
}

} // namespace

/*
 * Drives an OnlineClient against a scripted game server, with time passing only as the tests step
 * it. SignIn obtains or confirms an account, Enqueue puts a record on disk, and later frames send
 * it and hand the answer back through the main-thread queue. The tests then compare server.seen,
 * the queue length and the account file with what should have happened. A second client on the
 * same folder plays the part of a restarted game. Replies in server.forced are used up before the
 * server's usual answers, so they have to be set just before the call they are meant for.
 */
#include "platform/online/OnlineClient.h"

#include "../../../engine/io/TempDir.h"
#include "FakeGameServer.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

using engine::testing_support::TempDir;
using online_test::FakeGameServer;
using Reply = engine::ScriptedHttpTransport::Reply;

// Adds a data folder to the fake server of the base class. The folder lives as long as the test,
// while clients may come and go inside it.
class OnlineClientTest : public online_test::FakeServerTest {
  protected:
    // Clients started in one test share the folder, so dropping one and calling Start again shows
    // what survived on disk.
    std::unique_ptr<OnlineClient> Start() {
        return std::make_unique<OnlineClient>(server.base, dir.path() + "/online");
    }
    // The client's step, then what the network answered meanwhile.
    void Frame(OnlineClient& client, double dt = 1.0 / 60) {
        // Update comes first so that a request it sends can be answered within the same frame;
        // advance then delivers replies that are due, and drain runs the callbacks they queued.
        // Without the drain the client would not see the answer until some later frame.
        client.Update(dt);
        transport->advance(dt);
        engine::MainThreadQueue::getInstance().drain();
    }
    // A quarter second is exact in binary, so the sum does not drift: one second is four frames.
    void Run(OnlineClient& client, double seconds) {
        for (double t = 0; t < seconds; t += 0.25)
            Frame(client, 0.25);
    }
    // The callback writes to a local variable and one frame is all it gets, so this helper suits a
    // server that answers without delay.
    bool SignIn(OnlineClient& client) {
        bool ok = false;
        client.SignIn([&ok](bool success, const std::string&) { ok = success; });
        Frame(client);
        return ok;
    }
    // The id is 0 because the queue hands out the real one. The key is empty, and two such records
    // wait side by side. The day is part of the path, which lets Count tell records apart; for
    // 9000 the body becomes {"moves":["ins 0 C"],"time_ms":9000}.
    static OnlineRecord Daily(const std::string& day, int64_t ms) {
        return OnlineRecord{0,
                            "daily",
                            "POST",
                            "/v1/daily/" + day + "/result",
                            R"({"moves":["ins 0 C"],"time_ms":)" + std::to_string(ms) + "}",
                            "",
                            {},
                            false};
    }
    // Matches the whole "METHOD path" text. Tries made while the server is down are in the list
    // too, and the pause test relies on that.
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(server.seen.begin(), server.seen.end(), call));
    }

    TempDir dir;
};

TEST_F(OnlineClientTest, ThePlayerIsMadeOnceAndItsTokenIsReadableByItsOwnerOnly) {
    auto first = Start();
    EXPECT_EQ(first->GetState(), OnlineClient::State::NOT_CONNECTED);
    ASSERT_TRUE(SignIn(*first));
    EXPECT_EQ(first->GetState(), OnlineClient::State::ONLINE);
    EXPECT_EQ(first->GetAccount().name, "Brave Otter 1");
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() + "/online/account.json").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    first.reset();

    auto again = Start();
    // No frame has run yet, so this account can only come from the file the first client left.
    EXPECT_TRUE(again->IsSignedIn());
    ASSERT_TRUE(SignIn(*again));
    // The server's list spans both runs: the first sign-in creates the player, the second just
    // asks who the stored token belongs to.
    EXPECT_EQ(Count("POST /v1/players"), 1u);
    EXPECT_EQ(Count("GET /v1/me"), 1u);
    EXPECT_EQ(again->GetAccount().player, "p1");
}

TEST_F(OnlineClientTest, OfflineRecordsWaitOnDiskAndGoOutOldestFirstWithADoublingPause) {
    auto client = Start();
    ASSERT_TRUE(SignIn(*client));
    server.down = true;
    ASSERT_TRUE(client->Enqueue(Daily("2026-12-25", 9000)));
    ASSERT_TRUE(client->Enqueue(Daily("2026-12-26", 8000)));
    Frame(*client);
    EXPECT_EQ(client->GetState(), OnlineClient::State::OFFLINE);
    // The pauses between tries, in steps of a quarter second.
    std::vector<double> pauses;
    // Time zero is the failed try in the frame above, so the first pause is measured from there.
    double now = 0, last = 0;
    size_t tries = server.seen.size();
    while (now < 600) {
        Frame(*client, 0.25);
        now += 0.25;
        if (server.seen.size() != tries) {
            tries = server.seen.size();
            pauses.push_back(now - last);
            last = now;
        }
    }
    // The first seven pauses add up to 246 seconds, 2 to 64 doubling and then the cap of 120
    // instead of 128. Two more at the cap reach 486, and the next try would fall at 606, past the
    // end of the loop.
    EXPECT_EQ(pauses, (std::vector<double>{2, 4, 8, 16, 32, 64, 120, 120, 120}));
    // One try before the loop and nine inside it. The second record stays unsent because a failing
    // front record holds back those behind it.
    EXPECT_EQ(Count("POST /v1/daily/2026-12-25/result"), 10u);
    EXPECT_EQ(Count("POST /v1/daily/2026-12-26/result"), 0u) << "the oldest goes first";

    // Killed here: a new run finds both waiting, in order.
    client.reset();
    auto later = Start();
    // Both records are there before the sign-in, so loading the queue does not depend on having an
    // account.
    ASSERT_EQ(later->Waiting(), 2u);
    server.down = false;
    // Emptied so that the comparison below covers this run's calls alone, in their exact order.
    server.seen.clear();
    ASSERT_TRUE(SignIn(*later));
    // One second is less than the first pause, so both leaving in it shows that a success is
    // followed by the next record without a wait.
    Run(*later, 1);
    EXPECT_EQ(later->Waiting(), 0u);
    EXPECT_EQ(server.seen, (std::vector<std::string>{"GET /v1/me", "POST /v1/daily/2026-12-25/result",
                                                     "POST /v1/daily/2026-12-26/result"}));
    // The 120 seconds reached by the earlier client are not carried over to a new run.
    EXPECT_EQ(later->CurrentPause(), OnlineClient::FIRST_PAUSE);
}

// An answer either settles a record or leaves it for another try. Server errors, 429, a broken
// connection and an oversized body keep it; a 422 or a 200 settles it, even when the body of the
// 200 does not parse, since sending again would bring the same result.
TEST_F(OnlineClientTest, BadAnswersNeitherLoseARecordNorHangTheQueue) {
    struct Case {
        const char* what;
        Reply reply;
        bool kept;          // the record still waits afterwards
        double minimumWait; // before the next try
    };
    // The server may ask for a longer pause than the first one of 2 seconds, here 30, but the
    // client caps the request: 999999999 seconds becomes 120.
    Reply unavailable = FakeGameServer::Json(503, Json::Value("busy"), {"Retry-After: 30"});
    Reply hugeRetry = FakeGameServer::Json(503, Json::Value("busy"), {"Retry-After: 999999999"});
    const Case cases[] = {
        {"500", engine::ScriptedHttpTransport::text(500, "oops"), true, 2},
        {"503 Retry-After 30", unavailable, true, 30},
        {"503 Retry-After huge", hugeRetry, true, 120},
        {"429", engine::ScriptedHttpTransport::text(429, ""), true, 2},
        {"cut mid-answer", engine::ScriptedHttpTransport::failure(), true, 2},
        {"422 forged", engine::ScriptedHttpTransport::text(422, R"({"error":"illegal_move","index":0})"),
         false, 0},
        {"200 malformed", engine::ScriptedHttpTransport::text(200, "{\"rank\": [[[["), false, 0},
        {"200 deep",
         engine::ScriptedHttpTransport::text(200, std::string(5000, '[') + std::string(5000, ']')), false, 0},
        {"200 huge",
         engine::ScriptedHttpTransport::text(200, std::string(OnlineClient::MAX_ANSWER_SIZE + 1, ' ')), true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case keeps the account and any waiting record of one case out of the next.
        TempDir own;
        OnlineClient client(server.base, own.path());
        ASSERT_TRUE(SignIn(client));
        std::vector<int> answered;
        client.SetAnswered(
            [&answered](const OnlineRecord&, const engine::HttpResult& r) { answered.push_back(r.code); });
        ASSERT_TRUE(client.Enqueue(Daily("2026-12-26", 9000)));
        // Set after the sign-in, which would otherwise use it up. With a single entry, the retry
        // gets the server's normal 200.
        server.forced = {c.reply};
        Frame(client);
        EXPECT_EQ(client.Waiting(), c.kept ? 1u : 0u);
        // The callback reports settled records; a kept one stays silent until its retry succeeds.
        EXPECT_EQ(answered.size(), c.kept ? 0u : 1u);
        if (!c.kept) continue;
        size_t sent = server.seen.size();
        // Stops half a second short of the pause, then runs one second across it. For Retry-After
        // 30 there is no request up to 29.5 seconds, and the record is gone by 30.5.
        Run(client, c.minimumWait - 0.5);
        EXPECT_EQ(server.seen.size(), sent) << "tried again before its pause";
        Run(client, 1);
        EXPECT_EQ(client.Waiting(), 0u);
        EXPECT_EQ(answered, std::vector<int>{200});
    }
}

TEST_F(OnlineClientTest, ARevokedTokenSignsOutAndKeepsTheWaitingRecords) {
    auto client = Start();
    ASSERT_TRUE(SignIn(*client));
    int signedOut = 0;
    client->SetSignedOut([&signedOut] { ++signedOut; });
    // The client still holds its token but the server no longer knows it, which shows only when
    // the next record is sent.
    server.players.clear(); // every token revoked
    ASSERT_TRUE(client->Enqueue(Daily("2026-12-26", 9000)));
    Frame(*client);
    EXPECT_EQ(signedOut, 1);
    EXPECT_FALSE(client->IsSignedIn());
    EXPECT_EQ(client->GetState(), OnlineClient::State::NOT_CONNECTED);
    EXPECT_EQ(client->Waiting(), 1u);
    // The file goes as well, or the next start would take up the dead token again.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/online/account.json"));
    size_t sent = server.seen.size();
    // Far longer than the 120 second cap, so a retry timer still running would have fired by now.
    Run(*client, 300);
    EXPECT_EQ(server.seen.size(), sent) << "nothing goes out without an account";
    // A new sign-in takes the records along.
    ASSERT_TRUE(SignIn(*client));
    Run(*client, 1);
    EXPECT_EQ(client->Waiting(), 0u);
}

TEST_F(OnlineClientTest, ASlowServerHoldsNoFrameAndGetsEachRecordOnce) {
    auto client = Start();
    ASSERT_TRUE(SignIn(*client));
    ASSERT_TRUE(client->Enqueue(Daily("2026-12-26", 9000)));
    Reply slow = FakeGameServer::Json(200, Json::Value(Json::objectValue));
    // The reply comes 20 seconds after the request, while the first pause is 2. A client that took
    // silence for failure would send the record again.
    slow.delay = 20;
    server.forced = {slow};
    Run(*client, 10);
    EXPECT_EQ(Count("POST /v1/daily/2026-12-26/result"), 1u);
    EXPECT_EQ(client->Waiting(), 1u);
    // Together with the 10 seconds above this makes 21, just past the delay.
    Run(*client, 11);
    EXPECT_EQ(client->Waiting(), 0u);
    EXPECT_EQ(Count("POST /v1/daily/2026-12-26/result"), 1u);
}

// The last part of the path is the slot: the server files it under "p1/save" for player p1, and
// the client keeps its version under "save".
OnlineRecord Save(const std::string& body) {
    return OnlineRecord{0, "save", "PUT", "/v1/me/saves/save", body, "save:save", {}, false};
}

TEST_F(OnlineClientTest, SlotWritesNameTheirVersionAndAStaleOneLetsTheGameDecide) {
    auto client = Start();
    ASSERT_TRUE(SignIn(*client));
    // Another device wrote the slot first; this one never saw it.
    server.slots["p1/save"] = {"\"v9\"", R"({"played_ms":5000})"};
    std::vector<std::string> theirs;
    bool keepMine = true;
    // Captures by reference, so changing keepMine later changes the answer of this same callback.
    // A returned text is written in place of the record's body; nullopt gives up the write and
    // accepts the server's copy.
    client->SetConflict(
        [&](const OnlineRecord&, const engine::HttpResult& result) -> std::optional<std::string> {
            theirs.emplace_back(result.body.begin(), result.body.end());
            if (!keepMine) return std::nullopt;
            return std::string(R"({"played_ms":9000})");
        });
    ASSERT_TRUE(client->Enqueue(Save(R"({"played_ms":9000})")));
    // The first frame brings the refusal and asks the callback; the second lets the rewritten
    // record go out under the version learned from that refusal.
    Frame(*client);
    Frame(*client);
    EXPECT_EQ(theirs, std::vector<std::string>{R"({"played_ms":5000})"});
    EXPECT_EQ(server.slots["p1/save"].body, R"({"played_ms":9000})");
    EXPECT_EQ(client->Version("save"), server.slots["p1/save"].version);
    EXPECT_EQ(client->Waiting(), 0u);

    // The other device again, with more play: this time theirs stays.
    server.slots["p1/save"] = {"\"v20\"", R"({"played_ms":20000})"};
    keepMine = false;
    ASSERT_TRUE(client->Enqueue(Save(R"({"played_ms":10000})")));
    Frame(*client);
    EXPECT_EQ(server.slots["p1/save"].body, R"({"played_ms":20000})");
    // Giving up the write still takes over the server's version, so the next save starts from it
    // instead of running into the same conflict.
    EXPECT_EQ(client->Version("save"), "\"v20\"");
    EXPECT_EQ(client->Waiting(), 0u);
}

TEST_F(OnlineClientTest, AnEndlessRunOfStaleAnswersBacksOffInsteadOfLooping) {
    auto client = Start();
    ASSERT_TRUE(SignIn(*client));
    // Insists on its own body each time, which together with the forced 412 answers would go on
    // without end.
    client->SetConflict([](const OnlineRecord& mine, const engine::HttpResult&) { return mine.body; });
    // More stale answers than the frames below can use at one per frame, so the server's usual
    // reply does not end the run early.
    server.forced.assign(100, engine::ScriptedHttpTransport::Reply{412, {'{', '}'}, 0, {"ETag: \"x\""}});
    ASSERT_TRUE(client->Enqueue(Save("{}")));
    // Sixty frames of 1/60 second make about one second, less than the first pause, so a client
    // that has backed off sends nothing more here.
    for (int i = 0; i < 60; ++i)
        Frame(*client);
    // The first send plus one for each permitted round; after that the record waits like any other
    // failure.
    EXPECT_EQ(Count("PUT /v1/me/saves/save"), static_cast<size_t>(OnlineClient::MAX_CONFLICT_ROUNDS + 1));
    EXPECT_EQ(client->Waiting(), 1u);
}

TEST_F(OnlineClientTest, ASignInAnsweredAfterACodeKeepsThePlayerOfTheCode) {
    server.codes["CODE1234"] = "p9";
    server.names["p9"] = "Old Friend 9";
    Reply late = FakeGameServer::Json(201, [] {
        Json::Value answer;
        answer["player"] = "p-new";
        answer["token"] = "token-of-a-new-player-0123";
        answer["name"] = "New One 1";
        return answer;
    }());
    // Five seconds are enough for the claim below to be answered first, although it is sent
    // second.
    late.delay = 5;
    server.forced = {late};
    auto client = Start();
    // SignIn has to come before Claim, because the one forced reply is meant for it. It takes no
    // callback here.
    client->SignIn(nullptr);
    bool joined = false;
    client->Claim("CODE1234", [&joined](bool ok) { joined = ok; });
    // Outlasts the delay, so the late answer has arrived and been turned down before the checks.
    Run(*client, 6);
    EXPECT_TRUE(joined);
    EXPECT_EQ(client->GetAccount().player, "p9");
    // Reads the account file afresh: a late answer ignored in memory but written to disk would
    // show up here.
    auto again = Start();
    EXPECT_EQ(again->GetAccount().player, "p9") << "the kept account is the code's";
}

TEST_F(OnlineClientTest, BrokenSignInAnswersLeaveThePlayerNotConnected) {
    // The tokens fail in turn for being a number, too short, and long enough but with spaces and a
    // line break. In the raw string \r\n are JSON escapes, so the break appears only once the
    // answer is parsed.
    const Reply answers[] = {
        engine::ScriptedHttpTransport::text(201, "not json"),
        engine::ScriptedHttpTransport::text(201, R"({"token": 12})"),
        engine::ScriptedHttpTransport::text(201, R"({"token": "short"})"),
        engine::ScriptedHttpTransport::text(201, R"({"token": "has spaces and\r\nbreaks 0123456789"})"),
        engine::ScriptedHttpTransport::text(500, ""),
        engine::ScriptedHttpTransport::failure(),
    };
    for (const Reply& answer : answers) {
        TempDir own;
        OnlineClient client(server.base, own.path());
        server.forced = {answer};
        EXPECT_FALSE(SignIn(client));
        EXPECT_FALSE(client.IsSignedIn());
        // A failed sign-in does not count as OFFLINE, the state of a client that has an account
        // but cannot reach the server.
        EXPECT_EQ(client.GetState(), OnlineClient::State::NOT_CONNECTED);
    }
}

} // namespace

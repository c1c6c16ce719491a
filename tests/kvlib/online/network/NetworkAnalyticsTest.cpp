/*
 * Tests how analytics events become records in the client's queue and then requests, with time
 * moved by hand. An event first sits in a buffer; NetworkAnalytics::Update writes the open batch
 * to the queue, and OnlineClient sends it once the batch is let go. The fixture moves both
 * objects, the transport and the main thread queue together, and the tests compare the records
 * waiting with the requests the fake server saw. Both tests give the client a temporary directory,
 * which lets the second one start a new run on the records of the first.
 */
#include "platform/online/NetworkAnalytics.h"

#include "../../../engine/io/TempDir.h"
#include "FakeGameServer.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using engine::testing_support::TempDir;
using online_test::FakeGameServer;

// The record keeps its body as text while ReadObject takes bytes, hence the copy. Callers
// dereference the result, so the body must be a JSON object.
std::optional<Json::Value> Body(const OnlineRecord& record) {
    return OnlineJson::ReadObject(std::vector<uint8_t>(record.body.begin(), record.body.end()));
}

class NetworkAnalyticsTest : public online_test::FakeServerTest {
  protected:
    // Both steps of a frame, then what the network answered meanwhile.
    void Frames(OnlineClient& client, NetworkAnalytics& analytics, double seconds, double dt = 0.25) {
        // Analytics goes first so that a batch it queues or releases can leave in the same frame;
        // the drain comes last to deliver the answers. One second at the default dt is four
        // frames.
        for (double t = 0; t < seconds; t += dt) {
            analytics.Update(dt);
            client.Update(dt);
            transport->advance(dt);
            engine::MainThreadQueue::getInstance().drain();
        }
    }
    // No time passes: steps of 0 are enough to carry the request and its answer. A failed ASSERT
    // here leaves only this helper, and the calling test goes on.
    void SignIn(OnlineClient& client) {
        client.SignIn(nullptr);
        client.Update(0);
        transport->advance(0);
        engine::MainThreadQueue::getInstance().drain();
        ASSERT_TRUE(client.IsSignedIn());
    }
    // Counts attempts, not successes, since the server logs a request even while it is down.
    size_t Sent() const {
        return static_cast<size_t>(std::count(server.seen.begin(), server.seen.end(), "POST /v1/events"));
    }

    TempDir dir;
};

TEST_F(NetworkAnalyticsTest, EventsReachTheQueueWithinASecondAndFillOneBatchThatWaitsAMinute) {
    OnlineClient client(server.base, dir.path());
    SignIn(client);
    // The null third argument is the switch that the next test passes as a function; events are
    // kept without it.
    NetworkAnalytics analytics(client, "qrn-desktop", nullptr);
    analytics.UserProperty("ads_config", "ads_config02");
    analytics.Event("level_end", {{"level_name", std::string("001:004")}, {"success", int64_t{0}}});
    analytics.Event("Bad Name!", {});
    EXPECT_EQ(analytics.Buffered(), 1u) << "a name the server refuses is left out";
    EXPECT_EQ(client.Waiting(), 0u) << "no disk write for each event";
    Frames(client, analytics, 1);
    ASSERT_EQ(client.Waiting(), 1u) << "on the disk within a second";
    EXPECT_EQ(analytics.Buffered(), 0u);
    EXPECT_EQ(client.Queue().Front()->key, analytics.OpenBatch());

    // Later events join the same batch: one record, rewritten.
    analytics.Event("ui", {{"action", std::string("tap")}});
    Frames(client, analytics, 1);
    ASSERT_EQ(client.Waiting(), 1u);
    std::optional<Json::Value> batch = Body(*client.Queue().Front());
    ASSERT_TRUE(batch);
    EXPECT_EQ(client.Queue().Front()->path, "/v1/events");
    EXPECT_EQ((*batch)["build"].asString(), "qrn-desktop");
    EXPECT_EQ((*batch)["session"].asString(), analytics.Session());
    EXPECT_EQ((*batch)["user_properties"]["ads_config"].asString(), "ads_config02");
    ASSERT_EQ((*batch)["events"].size(), 2u);
    EXPECT_EQ((*batch)["events"][0]["name"].asString(), "level_end");
    EXPECT_EQ((*batch)["events"][0]["params"]["success"].asInt(), 0);
    EXPECT_GT((*batch)["events"][0]["time_ms"].asInt64(), 0);
    EXPECT_EQ((*batch)["events"][1]["name"].asString(), "ui");

    // Held back while it fills, while the records behind it go out; sent once its minute is over.
    OnlineRecord daily{0,
                       "daily",
                       "POST",
                       "/v1/daily/2026-12-26/result",
                       R"({"moves":[],"time_ms":5000})",
                       "daily:2026-12-26",
                       {},
                       false};
    // Queued behind the open batch, so its arrival shows that a held record does not block the
    // ones after it. The empty moves array is enough for the fake server.
    ASSERT_TRUE(client.Enqueue(daily));
    // The frames so far add up to 2 s, so this ends at 52 s, short of the minute, and the next 10
    // s end at 62 s, past it.
    Frames(client, analytics, 50);
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(std::count(server.seen.begin(), server.seen.end(), "POST /v1/daily/2026-12-26/result"), 1);
    Frames(client, analytics, 10);
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(client.Waiting(), 0u);
    EXPECT_EQ(
        OnlineJson::ReadObject(std::vector<uint8_t>(server.bodies.back().begin(), server.bodies.back().end()))
            .value_or(Json::Value())["events"]
            .size(),
        2u);

    // Going to the background lets the batch go at once.
    analytics.Event("ui", {{"action", std::string("pause")}});
    // The new batch is only moments old, so without this call it would wait out its own minute;
    // half a second, two frames, is enough after it.
    analytics.Flush();
    Frames(client, analytics, 0.5);
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(NetworkAnalyticsTest, BurstsMakeFullBatchesAndAKilledRunsBatchGoesAtTheNextStart) {
    server.down = true;
    {
        OnlineClient client(server.base, dir.path());
        bool enabled = true;
        NetworkAnalytics analytics(client, "qrn-desktop", [&enabled] { return enabled; });
        // 250 events make two batches of 100 that are queued at once, before any Update, and leave
        // 50 in the buffer for the third.
        for (int i = 0; i < 250; ++i)
            analytics.Event("ui", {{"action", std::string("tap")}});
        EXPECT_EQ(client.Waiting(), 2u) << "two full batches already";
        Frames(client, analytics, 1);
        ASSERT_EQ(client.Waiting(), 3u);
        EXPECT_EQ((*Body(client.Queue().Records().back()))["events"].size(), 50u);
        // A user property changed: the events after it make a batch of their own.
        analytics.UserProperty("ads_config", "ads_config03");
        analytics.Event("ui", {{"action", std::string("tap")}});
        Frames(client, analytics, 1);
        ASSERT_EQ(client.Waiting(), 4u);
        EXPECT_EQ((*Body(client.Queue().Records().back()))["user_properties"]["ads_config"].asString(),
                  "ads_config03");

        // Off: nothing kept, nothing queued.
        enabled = false;
        analytics.Event("ui", {{"action", std::string("tap")}});
        Frames(client, analytics, 1);
        analytics.Flush();
        EXPECT_EQ(client.Waiting(), 4u);
        EXPECT_EQ(analytics.Buffered(), 0u);
        // The run ends here without a flush, as a kill ends it: the open batch is on the disk.
    }
    server.down = false;
    // Uses the same directory as the first run, whose objects are gone by now, and finds its four
    // records again.
    OnlineClient client(server.base, dir.path());
    ASSERT_EQ(client.Waiting(), 4u);
    SignIn(client);
    NetworkAnalytics analytics(client, "qrn-desktop", nullptr);
    // Two seconds are far below the minute a batch of this run would wait.
    Frames(client, analytics, 2, 0.05);
    // Sent also counts failed attempts, so four means that each batch went out once and that none
    // was tried while the server was down.
    EXPECT_EQ(Sent(), 4u) << "the batches of the run before are not held by this one";
    EXPECT_EQ(client.Waiting(), 0u);
}

} // namespace

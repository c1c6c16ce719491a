#include "platform/online/NetworkAnalytics.h"

#include "../../../engine/io/TempDir.h"
#include "FakeGameServer.h"

#include <gtest/gtest.h>

namespace {

using engine::testing_support::TempDir;

std::optional<Json::Value> Body(const OnlineRecord& record) {
    return OnlineJson::ReadObject(std::vector<uint8_t>(record.body.begin(), record.body.end()));
}

TEST(NetworkAnalytics, EventsGoToTheQueueInBatchesEveryMinuteOnFlushAndByHundreds) {
    TempDir dir;
    OnlineClient client("http://game.test", dir.path());
    bool enabled = true;
    NetworkAnalytics analytics(client, "qrn-desktop", [&enabled] { return enabled; });
    analytics.UserProperty("ads_config", "ads_config02");
    analytics.Event("level_end", {{"level_name", std::string("001:004")}, {"success", int64_t{0}}});
    analytics.Event("Bad Name!", {});
    analytics.Update(59);
    EXPECT_EQ(client.Waiting(), 0u);
    analytics.Update(1);
    ASSERT_EQ(client.Waiting(), 1u);
    std::optional<Json::Value> batch = Body(*client.Queue().Front());
    ASSERT_TRUE(batch);
    EXPECT_EQ(client.Queue().Front()->path, "/v1/events");
    EXPECT_EQ((*batch)["build"].asString(), "qrn-desktop");
    EXPECT_EQ((*batch)["session"].asString(), analytics.Session());
    EXPECT_EQ((*batch)["user_properties"]["ads_config"].asString(), "ads_config02");
    ASSERT_EQ((*batch)["events"].size(), 1u) << "a name the server refuses is left out";
    EXPECT_EQ((*batch)["events"][0]["name"].asString(), "level_end");
    EXPECT_EQ((*batch)["events"][0]["params"]["success"].asInt(), 0);
    EXPECT_GT((*batch)["events"][0]["time_ms"].asInt64(), 0);

    for (int i = 0; i < 250; ++i)
        analytics.Event("ui", {{"action", std::string("tap")}});
    EXPECT_EQ(client.Waiting(), 3u) << "two full batches already";
    analytics.Flush();
    ASSERT_EQ(client.Waiting(), 4u);
    EXPECT_EQ((*Body(client.Queue().Records().back()))["events"].size(), 50u);

    // Off: nothing kept, nothing queued.
    enabled = false;
    analytics.Event("ui", {{"action", std::string("tap")}});
    analytics.Flush();
    EXPECT_EQ(client.Waiting(), 4u);
    EXPECT_EQ(analytics.Buffered(), 0u);
}

} // namespace

// The game's remote configuration against the real server program over loopback: download,
// merge, save, the next run's query, the user property, and life without the server.
#include "game/config/Config.h"
#include "game/progress/SaveData.h"

#include "tests/kvlib/analytics/AnalyticsTestSupport.h"
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tests/tools/config-server/ServerProcess.h"

#include "kvlib/core/kvNet.h"
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One run of the game's configuration: the services it needs, over the real web client.
struct GameRun {
    explicit GameRun(const std::string& baseURL) {
        kvAnalytics::PROPERTIES.clear();
        Config::Init();
        kvAnalytics::SetSDKs(nullptr, &ga);
        config.GetDownloader().SetBaseURL(baseURL);
    }
    ~GameRun() {
        engine::HttpClient::getInstance()->cancelAll();
        engine::MainThreadQueue::getInstance().drain();
        kvAnalytics::SetSDKs(nullptr, nullptr);
        kvAnalytics::PROPERTIES.clear();
    }
    // Frames of dt seconds of game time until done says so or ten real seconds pass.
    bool FramesUntil(const std::function<bool()>& done, float dt = 1.0f / 60) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::MainThreadQueue::getInstance().drain();
            net.Update(dt);
            config.Update(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    FakeGameAnalytics ga;
    kvAnalytics analytics;
    kvNet net;
    Config config;
};

TEST(ConfigEndToEnd, DownloadMergeSaveAndNextRunThenOffline) {
    kvGenerics::SetGameInfo("qrn", "and", "com.example.quarn");
    TempDirectory dir;
    std::string variants = dir.File("variants.json");
    WriteText(variants,
              R"({"variants": {"1": {"INTERSTITIAL_ADS_PER_DAY": 3, "GAME_TIME_BETWEEN_ADS_SECONDS": 30},
                                         "2": {"INTERSTITIAL_ADS_PER_DAY": 6, "GAME_TIME_BETWEEN_ADS_SECONDS": 45,
                                               "UNKNOWN_TO_THE_GAME": 1}},
                            "assign": [2, 1]})");
    ServerProcess server(dir, variants);
    ASSERT_GT(server.Port(), 0) << server.Log();
    std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

    // First run: a new player.
    Json::Value savedFile;
    {
        GameRun run(base);
        SaveData save;
        run.config.Start(save.config);
        ASSERT_TRUE(run.FramesUntil([&] { return run.config.GetDownloader().IsDownloaded(); }))
            << server.Log();
        EXPECT_EQ(save.config.params, (ConfigData::Params{{"_ID_ADS", 2},
                                                          {"INTERSTITIAL_ADS_PER_DAY", 6},
                                                          {"GAME_TIME_BETWEEN_ADS_SECONDS", 45}}));
        EXPECT_EQ(run.config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 45);
        EXPECT_EQ(run.ga.calls, std::vector<std::string>{"Dimension 1=ads_config02"});
        int64_t now = engine::Clock::utcSeconds();
        EXPECT_GE(run.config.Time(), now - 5);
        EXPECT_LE(run.config.Time(), now + 5);
        save.Serialize(savedFile);
    }
    EXPECT_TRUE(server.LogHas("/kelvaro/qrn/config?_ID_ADS=0 -> 200 variant 2 (assigned)")) << server.Log();

    // Second run from the saved record: asks for its own variant, which the operator changed.
    WriteText(variants, R"({"variants": {"2": {"INTERSTITIAL_ADS_PER_DAY": 8}}, "assign": [2]})");
    std::filesystem::last_write_time(variants,
                                     std::filesystem::last_write_time(variants) + std::chrono::seconds(2));
    {
        GameRun run(base);
        SaveData save;
        save.Unserialize(savedFile);
        ASSERT_EQ(save.config.params.at("_ID_ADS"), 2);
        run.config.Start(save.config);
        EXPECT_EQ(run.ga.calls, std::vector<std::string>{"Dimension 1=ads_config02"})
            << "saved variant reported at start";
        ASSERT_TRUE(run.FramesUntil([&] { return run.config.GetDownloader().IsDownloaded(); }));
        EXPECT_EQ(save.config.params.at("INTERSTITIAL_ADS_PER_DAY"), 8);
        // Merged over the saved values: what the answer lacks stays.
        EXPECT_EQ(save.config.params.at("GAME_TIME_BETWEEN_ADS_SECONDS"), 45);
        save.Serialize(savedFile);
    }
    EXPECT_TRUE(server.LogHas("/kelvaro/qrn/config?_ID_ADS=2 -> 200 variant 2\n")) << server.Log();

    // Third run with the server gone: saved values apply, and a retry comes every ten seconds.
    server.Stop();
    {
        GameRun run(base);
        SaveData save;
        save.Unserialize(savedFile);
        engine::LogCapture log;
        run.config.Start(save.config);
        // One-second frames: the first attempt at once, the next after ten seconds of failure.
        // Frames spent waiting for the refused connection do not count: the retry timer only
        // runs between requests, and how long the refusal takes is up to the machine.
        float gameTime = 0;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (!run.config.GetDownloader().IsDownloading()) gameTime += 1;
                return log.count("download failed") >= 3;
            },
            1));
        EXPECT_GE(gameTime, 2 * 10);
        EXPECT_LE(gameTime, 2 * 13 + 3);
        EXPECT_FALSE(run.config.GetDownloader().IsDownloaded());
        EXPECT_EQ(run.config.GetParam("INTERSTITIAL_ADS_PER_DAY"), 8);
        EXPECT_EQ(run.config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 45);
        EXPECT_EQ(run.config.Time(), 0);
    }
}

} // namespace

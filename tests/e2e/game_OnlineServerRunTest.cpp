// The game against a real quarn-server (embedded SQLite, its test clock on the day played):
// players on their own save directories win the day's level, rank on one board and see each other
// in their leaderboard popup; a win while the server is down waits in the queue and reaches the
// board after a restart with the server up.
#ifdef QUARN_SERVER_PATH
#include "game_GameRun.h"
#include "game_OnlineSupport.h"

#include "game/daily/CalendarDate.h"
#include "game/daily/DailyLevel.h"
#include "game/puzzle/ACTG.h"

#include "tests/tools/config-server/ServerProcess.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {
namespace {

const char* const DAY = "2026-12-26";

std::vector<std::string> ServerArgs(const TempDirectory& dir) {
    return {QUARN_SERVER_PATH,
            "--data",
            dir.File("store"),
            "--listen",
            "127.0.0.1:0",
            "--date",
            DAY,
            "--achievements",
            QUARN_ACHIEVEMENTS_SOURCE,
            "--max-seconds",
            "120"};
}

// The keys of the day's shortest solution, as a player types them.
void PlayTheDay(GameRun& game) {
    const DailyLevel level = DailyLevel::Make(*CalendarDate::Parse(DAY));
    for (const levels::Move& move : level.solution) {
        const std::string keys[] = {"i", "d", "s", "v"};
        game.key(keys[static_cast<int>(move.kind)]);
        game.wait(0.3);
        if (move.pos == 0) {
            game.key("down");
            game.key("up");
        }
        for (uint32_t i = 0; i < move.pos; ++i)
            game.key("down");
        game.key("enter");
        game.wait(0.3);
        if (move.kind == Mutation::INS || move.kind == Mutation::SUB) {
            std::string letter = ACTGToChar(move.letter);
            letter[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
            game.key(letter);
            game.wait(0.3);
        }
    }
}

// A save directory whose lessons are done (so the main menu offers the day) and which holds an
// account of the server: every replay of a GameRun plays as the same player.
bool SeedPlayer(const std::string& data, const std::string& url, const std::string& seed,
                const TempDir& scratch, double playSeconds = 0) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        writeFile(scratch.file("signin.txt"), "wait 5\n");
        runQuarn({"--data", data, "--save-dir", seed, "--online-url", url, "--config-url",
                  "http://127.0.0.1:1", "--date", DAY, "--script", scratch.file("signin.txt")});
        if (std::filesystem::exists(seed + "/online/account.json")) break;
    }
    if (!std::filesystem::exists(seed + "/online/account.json")) return false;
    Json::Value record = online::saveRecord(seed + "/qrn.sav", scratch);
    if (record.isNull()) return false;
    for (int level = 0; level < 4; ++level)
        record["game_play_data"]["PackSaves"][0]["Completed"][level] = true;
    if (playSeconds > 0) record["PlayTime"] = playSeconds;
    writeFile(scratch.file("lessons.json"), Json::writeString(Json::StreamWriterBuilder(), record));
    return online::runTool("save-write " + scratch.file("lessons.json") + " " + seed + "/qrn.sav",
                           "/dev/null");
}

std::string AccountName(const std::string& seed) {
    return parseJson(readFile(seed + "/online/account.json"))["name"].asString();
}

// From the main menu: the day won and its popup, kept as the snapshot "won".
void WinTheDay(GameRun& game, const Scene& menu) {
    ASSERT_TRUE(game.tapButton(menu, "daily"));
    game.wait(1);
    PlayTheDay(game);
    game.wait(3);
    game.keepScene("won");
}

// One number from the server's store, as an operator's query gives it.
int64_t Count(const std::string& database, const std::string& sql, const std::string& parameter) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

class OnlineServerRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data = online::dataDir();
        if (data.empty()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        server = std::make_unique<ServerProcess>(dir, "server", ServerProcess::Command{ServerArgs(dir)});
        if (server->Port() == 0) GTEST_SKIP() << "quarn-server did not start: " << server->Log();
        url = "http://127.0.0.1:" + std::to_string(server->Port());
    }

    TempDirectory dir;
    TempDir scratch;
    std::string data, url;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(OnlineServerRunTest, TwoPlayersWinTheDayAndEachSeesTheOtherOnTheBoard) {
    const std::string seedA = scratch.file("seed_a"), seedB = scratch.file("seed_b");
    ASSERT_TRUE(SeedPlayer(data, url, seedA, scratch));
    ASSERT_TRUE(SeedPlayer(data, url, seedB, scratch));
    const std::string nameA = AccountName(seedA), nameB = AccountName(seedB);
    ASSERT_FALSE(nameA.empty());
    ASSERT_NE(nameA, nameB);

    std::vector<std::unique_ptr<GameRun>> games;
    for (const std::string& seed : {seedA, seedB}) {
        games.push_back(
            std::make_unique<GameRun>(data, scratch.file("run_" + std::to_string(games.size())), seed));
        GameRun& game = *games.back();
        game.setLanguage("en");
        game.setExtraArgs({"--online-url", url, "--date", DAY});
        game.wait(3);
        Scene menu = game.look();
        WinTheDay(game, menu);
        ASSERT_EQ(game.run().exitCode, 0);
        const std::string won = game.snapshot("won").first("daily_rank").shownTexts();
        EXPECT_NE(won.find(" of "), std::string::npos) << "the win popup shows the day's rank: " << won;
    }
    // Player B opens today's board: both names with their times, B's own row marked.
    GameRun& b = *games[1];
    ASSERT_TRUE(b.tapButton(b.snapshot("won"), "backtomenu"));
    b.wait(1.5);
    Scene menu = b.look();
    ASSERT_TRUE(b.tapButton(menu, "settings"));
    b.wait(1);
    Scene settings = b.look();
    ASSERT_TRUE(b.tapButton(settings, "account"));
    b.wait(1.5);
    Scene account = b.look();
    ASSERT_TRUE(b.tapButton(account, "mi caui:lead"));
    b.wait(1.5);
    b.keepScene("board");
    ASSERT_EQ(b.run().exitCode, 0);
    const Scene board = b.snapshot("board");
    const SceneNode popup = board.first("leaderboard_node");
    ASSERT_TRUE(popup) << "no leaderboard popup";
    const std::string texts = popup.shownTexts();
    // A long name is cut to its column with an ellipsis.
    auto shows = [](const std::string& label, const std::string& name) {
        const std::string cut = label.size() > 3 && label.compare(label.size() - 3, 3, "...") == 0
                                    ? label.substr(0, label.size() - 3)
                                    : label;
        return !cut.empty() && (label == name || (cut != label && name.rfind(cut, 0) == 0));
    };
    bool seesA = false, seesB = false;
    for (const SceneNode& label : board.named("name")) {
        if (!label.shown) continue;
        seesA = seesA || shows(label.text(), nameA);
        seesB = seesB || shows(label.text(), nameB);
    }
    EXPECT_TRUE(seesA) << nameA << " not in " << texts;
    EXPECT_TRUE(seesB) << nameB << " not in " << texts;
    const SceneNode mine = board.first("mine");
    ASSERT_TRUE(mine) << "B's row is not marked: " << texts;
    EXPECT_TRUE(shows(board.first("name", "mine").text(), nameB)) << mine.shownTexts();
}

TEST_F(OnlineServerRunTest, AWinWhileTheServerIsDownWaitsAndReachesTheBoardAfterARestart) {
    const std::string seed = scratch.file("seed");
    ASSERT_TRUE(SeedPlayer(data, url, seed, scratch));
    const std::string player = parseJson(readFile(seed + "/online/account.json"))["player"].asString();
    ASSERT_FALSE(player.empty());
    server->Stop();

    GameRun offline(data, scratch.file("offline"), seed);
    offline.setLanguage("en");
    offline.setExtraArgs({"--online-url", url, "--date", DAY});
    offline.wait(3);
    Scene menu = offline.look();
    WinTheDay(offline, menu);
    ASSERT_EQ(offline.run().exitCode, 0);
    EXPECT_NE(offline.snapshot("won").first("daily_rank").shownTexts().find("will be sent"),
              std::string::npos);
    // The game has ended: the result and the run's analytics wait on the disk.
    const std::string queued = readFile(offline.saveDir() + "/online/queue.json");
    EXPECT_NE(queued.find("/v1/daily/2026-12-26/result"), std::string::npos) << queued;
    EXPECT_NE(queued.find("/v1/events"), std::string::npos) << queued;
    const std::string database = dir.File("store") + "/quarn.db";
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM daily_results WHERE player = ?", player), 0);

    // The server again, on the same store; the next start of the game sends what waited.
    ServerProcess again(dir, "server_again", ServerProcess::Command{ServerArgs(dir)});
    ASSERT_NE(again.Port(), 0) << again.Log();
    const std::string later = scratch.file("later_seed");
    std::filesystem::copy(offline.saveDir(), later, std::filesystem::copy_options::recursive);
    GameRun online(data, scratch.file("online"), later);
    online.setExtraArgs({"--online-url", "http://127.0.0.1:" + std::to_string(again.Port()), "--date", DAY});
    online.wait(5);
    ASSERT_EQ(online.run().exitCode, 0);
    EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM daily_results WHERE player = ?", player), 1);
    EXPECT_GT(
        Count(database, "SELECT COUNT(*) FROM events WHERE player = ? AND name = 'level_start'", player), 0)
        << "the offline run's analytics are in the events table";
    EXPECT_EQ(readFile(online.saveDir() + "/online/queue.json").find("/v1/daily/"), std::string::npos)
        << "sent, and out of the queue";
}

// Settings, then Account, from the main menu; the scene of the account menu.
Scene OpenAccount(GameRun& game) {
    Scene menu = game.look();
    EXPECT_TRUE(game.tapButton(menu, "settings"));
    game.wait(1);
    Scene settings = game.look();
    EXPECT_TRUE(game.tapButton(settings, "account"));
    game.wait(1.5);
    return game.look();
}

TEST_F(OnlineServerRunTest, ASecondDeviceJoinsWithALinkCodeAndFindsTheFirstDevicesProgress) {
    const std::string seed = scratch.file("seed");
    // An hour of play on the first device: its copy wins over the second's few seconds.
    ASSERT_TRUE(SeedPlayer(data, url, seed, scratch, 3600));
    const std::string player = parseJson(readFile(seed + "/online/account.json"))["player"].asString();

    // The first device: a start saves (and uploads) the lessons won; then a code for the second.
    GameRun first(data, scratch.file("first"), seed);
    first.setLanguage("en");
    first.setExtraArgs({"--online-url", url, "--date", DAY});
    first.wait(3);
    Scene account = OpenAccount(first);
    ASSERT_TRUE(first.tapButton(account, "link"));
    first.wait(1.5);
    first.keepScene("code");
    ASSERT_EQ(first.run().exitCode, 0);
    const std::string shown =
        first.snapshot("code").first("popup text", "popup main (cauilink)").shownTexts();
    // The code is the popup's last line: its last eight letters and digits.
    std::string code;
    for (auto it = shown.rbegin(); it != shown.rend() && code.size() < 8; ++it)
        if (std::isalnum(static_cast<unsigned char>(*it))) code.insert(code.begin(), *it);
    ASSERT_EQ(code.size(), 8u) << shown;
    EXPECT_EQ(Count(dir.File("store") + "/quarn.db", "SELECT COUNT(*) FROM saves WHERE player = ?", player),
              1)
        << "the first device's save is in the cloud";

    // The second device, fresh: the code typed by the keys, then Join.
    GameRun second(data, scratch.file("second"));
    second.setLanguage("en");
    second.setExtraArgs({"--online-url", url, "--date", DAY});
    second.wait(3);
    Scene menu = OpenAccount(second);
    ASSERT_TRUE(second.tapButton(menu, "code"));
    second.wait(1.5);
    for (char c : code)
        second.key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
    second.wait(0.5);
    Scene entry = second.look();
    ASSERT_TRUE(second.tapButton(entry, "cauientry:ok"));
    second.wait(2);
    second.keepScene("joined");
    ASSERT_EQ(second.run().exitCode, 0);
    EXPECT_NE(
        second.snapshot("joined").first("popup text", "popup main (cauilink)").shownTexts().find("Joined"),
        std::string::npos)
        << second.snapshot("joined").first("popup text", "popup main (cauilink)").shownTexts();
    EXPECT_EQ(parseJson(readFile(second.saveDir() + "/online/account.json"))["player"].asString(), player);

    // Its next start reads the cloud copy, which holds more play: the lessons are done there too.
    const std::string joined = scratch.file("joined_seed");
    std::filesystem::copy(second.saveDir(), joined, std::filesystem::copy_options::recursive);
    GameRun restarted(data, scratch.file("restarted"), joined);
    restarted.setExtraArgs({"--online-url", url, "--date", DAY});
    restarted.wait(5);
    ASSERT_EQ(restarted.run().exitCode, 0);
    const Json::Value record = restarted.saveRecord();
    for (int level = 0; level < 4; ++level)
        EXPECT_TRUE(record["game_play_data"]["PackSaves"][0]["Completed"][level].asBool()) << level;
}

} // namespace
} // namespace e2e
#endif

// The game against a real quarn-server (embedded SQLite, its test clock on the day played):
// players on their own save directories win the day's level, rank on one board and see each other
// in their leaderboard popup; a win while the server is down waits in the queue and reaches the
// board after a restart with the server up, once, even when the game was killed on the way; a
// forged result is refused and the game keeps its own record; a second device joins with a link
// code and finds the first one's progress and streak, and the copy with more play ends on both.
#ifdef QUARN_SERVER_PATH
#include "game_DailyPlay.h"
#include "game_GameRun.h"
#include "game_OnlineSupport.h"

#include "game/daily/CalendarDate.h"
#include "game/daily/DailyLevel.h"
#include "game/puzzle/ACTG.h"

#include "server/api/NameGenerator.h"
#include "tests/tools/config-server/ServerProcess.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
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

// Game frames until the server has answered everything asked (real time, at most ten seconds).
void Settle(GameRun& game) {
    game.setScript(game.script() + "settle 10\n");
}

// The keys of the day's shortest solution, as a player types them.
void PlayTheDay(GameRun& game) {
    e2e::playSolution(game, DailyLevel::Make(*CalendarDate::Parse(DAY)));
}

// A save directory whose lessons are done (so the main menu offers the day) and which holds an
// account of the server: every replay of a GameRun plays as the same player.
bool SeedPlayer(const std::string& data, const std::string& url, const std::string& seed,
                const TempDir& scratch, double playSeconds = 0, const std::string& language = "en") {
    for (int attempt = 0; attempt < 5; ++attempt) {
        writeFile(scratch.file("signin.txt"), "wait 1\nsettle 10\nwait 1\n");
        runQuarn({"--data", data, "--save-dir", seed, "--online-url", url, "--config-url",
                  "http://127.0.0.1:1", "--date", DAY, "--lang", language, "--script",
                  scratch.file("signin.txt")});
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
    Settle(game);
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

// How many requests of that line ("POST /v1/...") the server's log holds, and how many of them it
// answered with `status` ("-> 422").
int Requests(const ServerProcess& server, const std::string& call, const std::string& status = "") {
    std::istringstream log(server.Log());
    int count = 0;
    for (std::string line; std::getline(log, line);)
        if (line.find(" " + call + " ") != std::string::npos &&
            (status.empty() || line.find("-> " + status) != std::string::npos))
            ++count;
    return count;
}

// The queue file's records whose path is `path`.
std::vector<Json::Value> Queued(const std::string& saveDir, const std::string& path) {
    std::vector<Json::Value> found;
    const std::string text = readFile(saveDir + "/online/queue.json");
    if (text.empty()) return found;
    for (const Json::Value& record : parseJson(text)["records"])
        if (record["path"].asString() == path) found.push_back(record);
    return found;
}

const char* const RESULT_PATH = "/v1/daily/2026-12-26/result";

class OnlineServerRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data = online::dataDir();
        if (data.empty()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        server = std::make_unique<ServerProcess>(dir, "server", ServerProcess::Command{ServerArgs(dir)});
        if (server->Port() == 0) GTEST_SKIP() << "quarn-server did not start: " << server->Log();
        url = "http://127.0.0.1:" + std::to_string(server->Port());
    }

    // The game started again on a copy of `saveDir`: what the last run queued at its end goes out.
    std::unique_ptr<GameRun> Restart(const std::string& saveDir, const std::string& name) {
        const std::string seed = scratch.file(name + "_seed");
        std::filesystem::remove_all(seed);
        std::filesystem::copy(saveDir, seed, std::filesystem::copy_options::recursive);
        auto game = std::make_unique<GameRun>(data, scratch.file(name), seed);
        game->setExtraArgs({"--online-url", url, "--date", DAY});
        game->wait(1);
        Settle(*game);
        game->wait(1);
        Settle(*game);
        EXPECT_EQ(game->run().exitCode, 0);
        return game;
    }
    // A player of the server in `seed`, its lessons done; its id, empty when it could not sign in.
    std::string NewPlayer(const std::string& seed, double playSeconds = 0) {
        if (!SeedPlayer(data, url, seed, scratch, playSeconds)) return "";
        return parseJson(readFile(seed + "/online/account.json"))["player"].asString();
    }
    // The server stops; from `seed`, the day is won meanwhile (the snapshot "won" kept).
    std::unique_ptr<GameRun> WinWhileDown(const std::string& seed) {
        server->Stop();
        auto game = std::make_unique<GameRun>(data, scratch.file("offline"), seed);
        game->setLanguage("en");
        game->setExtraArgs({"--online-url", url, "--date", DAY});
        game->wait(3);
        Scene menu = game->look();
        WinTheDay(*game, menu);
        EXPECT_EQ(game->run().exitCode, 0);
        return game;
    }
    // The server again, on the same store; `url` names it from now on.
    ::testing::AssertionResult ServerAgain() {
        server =
            std::make_unique<ServerProcess>(dir, "server_again", ServerProcess::Command{ServerArgs(dir)});
        if (server->Port() == 0) return ::testing::AssertionFailure() << server->Log();
        url = "http://127.0.0.1:" + std::to_string(server->Port());
        return ::testing::AssertionSuccess();
    }
    // The player's results on the server's boards.
    int64_t Results(const std::string& player) {
        return Count(dir.File("store") + "/quarn.db", "SELECT COUNT(*) FROM daily_results WHERE player = ?",
                     player);
    }
    int64_t LevelStarts(const std::string& player) {
        return Count(dir.File("store") + "/quarn.db",
                     "SELECT COUNT(*) FROM events WHERE player = ? AND name = 'level_start'", player);
    }
    int64_t CloudPlay(const std::string& seed) {
        return Count(dir.File("store") + "/quarn.db", "SELECT MAX(play_time) FROM saves WHERE player = ?",
                     parseJson(readFile(seed + "/online/account.json"))["player"].asString());
    }

    TempDirectory dir;
    TempDir scratch;
    std::string data, url;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(OnlineServerRunTest, TwoPlayersWinTheDayAndEachSeesTheOtherOnTheBoard) {
    const std::string seedA = scratch.file("seed_a"), seedB = scratch.file("seed_b");
    ASSERT_TRUE(SeedPlayer(data, url, seedA, scratch));
    ASSERT_TRUE(SeedPlayer(data, url, seedB, scratch, 0, "fr"));
    const std::string nameA = AccountName(seedA), nameB = AccountName(seedB);
    ASSERT_FALSE(nameA.empty());
    ASSERT_NE(nameA, nameB);
    // Each name is drawn in its player's language.
    for (const auto& [name, language] : {std::pair{nameA, "en"}, std::pair{nameB, "fr"}}) {
        const names::WordLists& words = names::Words(language);
        const std::string first = name.substr(0, name.find(' '));
        EXPECT_NE(std::find(words.first.begin(), words.first.end(), first), words.first.end())
            << name << " is not a name of the " << language << " lists";
    }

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
    b.wait(0.5);
    Settle(b);
    b.wait(1);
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
    const std::string player = NewPlayer(seed);
    ASSERT_FALSE(player.empty());
    auto offline = WinWhileDown(seed);
    const Scene won = offline->snapshot("won");
    EXPECT_NE(won.first("daily_rank").shownTexts().find("will be sent"), std::string::npos);
    // A hard day, and the popup one line taller: it still rests above the strands' top rung.
    const SceneNode panel = won.first("popup small bg", "popup main (eol)");
    ASSERT_TRUE(panel && panel.shown);
    EXPECT_GE(panel.box(1), strandsTop(won)) << "the win popup covers the strands' top rung";
    // The game has ended: the result and the run's analytics wait on the disk.
    const std::string queued = readFile(offline->saveDir() + "/online/queue.json");
    EXPECT_NE(queued.find(RESULT_PATH), std::string::npos) << queued;
    EXPECT_NE(queued.find("/v1/events"), std::string::npos) << queued;
    EXPECT_EQ(Results(player), 0);

    // The next start of the game, with the server up, sends what waited.
    ASSERT_TRUE(ServerAgain());
    auto online = Restart(offline->saveDir(), "online");
    EXPECT_EQ(Results(player), 1);
    EXPECT_GT(LevelStarts(player), 0) << "the offline run's analytics are in the events table";
    EXPECT_TRUE(Queued(online->saveDir(), RESULT_PATH).empty()) << "sent, and out of the queue";
}

// What a cheater's edit of the queue file sends: the day's result with its last move taken out, so
// the moves no longer solve the level. The server refuses it; the game drops it instead of trying
// again, sends what waits behind it, and keeps its own record of the win and the streak.
TEST_F(OnlineServerRunTest, AForgedResultIsRefusedOnceAndTheGameKeepsItsOwnRecord) {
    const std::string seed = scratch.file("seed");
    const std::string player = NewPlayer(seed);
    ASSERT_FALSE(player.empty());
    auto offline = WinWhileDown(seed);
    const int32_t day = static_cast<int32_t>(CalendarDate::Parse(DAY)->DayNumber());
    ASSERT_EQ(offline->saveRecord()["daily"]["LastDay"].asInt(), day);

    // The queued result, forged.
    const std::string queueFile = offline->saveDir() + "/online/queue.json";
    Json::Value queue = parseJson(readFile(queueFile));
    bool edited = false;
    for (Json::Value& record : queue["records"]) {
        if (record["path"].asString() != RESULT_PATH) continue;
        Json::Value body = parseJson(record["body"].asString());
        ASSERT_GE(body["moves"].size(), 2u) << record["body"].asString();
        Json::Value removed;
        body["moves"].removeIndex(body["moves"].size() - 1, &removed);
        record["body"] = Json::writeString(Json::StreamWriterBuilder(), body);
        edited = true;
    }
    ASSERT_TRUE(edited) << readFile(queueFile);
    writeFile(queueFile, Json::writeString(Json::StreamWriterBuilder(), queue));

    ASSERT_TRUE(ServerAgain());
    auto online = Restart(offline->saveDir(), "online");
    EXPECT_EQ(Results(player), 0) << "the forged result is not on the board";
    EXPECT_EQ(Requests(*server, std::string("POST ") + RESULT_PATH), 1) << server->Log();
    EXPECT_EQ(Requests(*server, std::string("POST ") + RESULT_PATH, "422"), 1) << server->Log();
    EXPECT_TRUE(Queued(online->saveDir(), RESULT_PATH).empty()) << "dropped, not tried again for ever";
    EXPECT_GT(LevelStarts(player), 0) << "what waited behind the refused result went out";
    const Json::Value record = online->saveRecord();
    EXPECT_EQ(record["daily"]["LastDay"].asInt(), day) << "the game keeps its own record of the win";
    EXPECT_EQ(record["daily"]["Streak"].asInt(), 1);
    EXPECT_EQ(record["daily"]["Solved"].asInt(), 1);
}

// The game is killed (SIGKILL: nothing flushed, nothing closed in order) after the day's result
// reached the queue file while the server was down, as the next copy of the queue is being written
// (the win's save goes to the cloud slot); the next start with the server up sends the result, and
// it is on the board once.
TEST_F(OnlineServerRunTest, AGameKilledAfterAnOfflineWinSendsTheResultOnceAtItsNextStart) {
    const std::string seed = scratch.file("seed");
    const std::string player = NewPlayer(seed);
    ASSERT_FALSE(player.empty());
    server->Stop();

    // The taps and keys of the win, found by a run up to the menu; then the same script runs on,
    // a long while of game time, until the kill.
    GameRun planned(data, scratch.file("planned"), seed);
    planned.setLanguage("en");
    planned.setExtraArgs({"--online-url", url, "--date", DAY});
    planned.wait(3);
    Scene menu = planned.look();
    ASSERT_TRUE(planned.tapButton(menu, "daily"));
    planned.wait(1);
    PlayTheDay(planned);
    planned.wait(3600);
    const std::string script = scratch.file("killed_script.txt");
    writeFile(script, planned.script());
    const std::string killedSave = scratch.file("killed_save");
    std::filesystem::copy(seed, killedSave, std::filesystem::copy_options::recursive);
    const std::string queueFile = killedSave + "/online/queue.json";
    {
        ServerProcess game(dir, "killed_game",
                           ServerProcess::Command{{QUARN_BINARY, "--data", data, "--save-dir", killedSave,
                                                   "--config-url", "http://127.0.0.1:9", "--script", script,
                                                   "--lang", "en", "--online-url", url, "--date", DAY},
                                                  false});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (readFile(queueFile).find(RESULT_PATH) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The writes that follow (the save's, its cloud slot's): the kill lands while the next copy
        // of the queue is being written, when it is seen in time.
        const std::string fresh = killedSave + "/online/queue.new.json";
        const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!std::filesystem::exists(fresh) && std::chrono::steady_clock::now() < soon)
            std::this_thread::yield();
        const bool midWrite = std::filesystem::exists(fresh);
        game.Kill();
        // Whether it did (nearly always): the test's report says so.
        RecordProperty("killed_while_writing_the_queue", midWrite ? 1 : 0);
    }
    // Killed between the write's two renames, the queue's latest copy is the new one, which the
    // game reads first when the file itself is missing.
    const std::string fresh = killedSave + "/online/queue.new.json";
    const std::string latest = std::filesystem::exists(queueFile) ? queueFile : fresh;
    ASSERT_NE(readFile(latest).find(RESULT_PATH), std::string::npos) << "the win was never queued";

    ASSERT_TRUE(ServerAgain());
    auto restarted = Restart(killedSave, "restarted");
    EXPECT_EQ(Results(player), 1);
    EXPECT_EQ(Requests(*server, std::string("POST ") + RESULT_PATH), 1) << server->Log();
    EXPECT_TRUE(Queued(restarted->saveDir(), RESULT_PATH).empty());
    EXPECT_EQ(restarted->saveRecord()["daily"]["LastDay"].asInt(),
              static_cast<int32_t>(CalendarDate::Parse(DAY)->DayNumber()))
        << "the killed run's win is in the local record";

    // A start after that sends nothing more for the day.
    Restart(restarted->saveDir(), "later");
    EXPECT_EQ(Requests(*server, std::string("POST ") + RESULT_PATH), 1) << server->Log();
    EXPECT_EQ(Results(player), 1);

    // A kill in the other gap, after the win's save and before its result reached the queue, leaves
    // the win saved with its moves and nothing queued: a second player in that state, with the
    // moves of the same day, sends the result at the next start.
    const Json::Value won = restarted->saveRecord()["daily"];
    ASSERT_GE(won["LastMoves"].size(), 1u);
    const std::string other = scratch.file("other_seed");
    const std::string otherPlayer = NewPlayer(other);
    ASSERT_FALSE(otherPlayer.empty());
    Json::Value record = online::saveRecord(other + "/qrn.sav", scratch);
    record["daily"] = won;
    record["daily"]["LastQueued"] = false;
    writeFile(scratch.file("unsent.json"), Json::writeString(Json::StreamWriterBuilder(), record));
    ASSERT_TRUE(
        online::runTool("save-write " + scratch.file("unsent.json") + " " + other + "/qrn.sav", "/dev/null"));
    ASSERT_TRUE(Queued(other, RESULT_PATH).empty());
    auto unsent = Restart(other, "unsent");
    EXPECT_EQ(Results(otherPlayer), 1);
    EXPECT_TRUE(unsent->saveRecord()["daily"]["LastQueued"].asBool()) << "noted, so not sent again";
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

// The device of `game` asks for a link code in its account menu, in a run of its own; `code` is the
// one its popup shows.
::testing::AssertionResult MakeLinkCode(GameRun& game, const std::string& url, std::string& code) {
    game.setLanguage("en");
    game.setExtraArgs({"--online-url", url, "--date", DAY});
    game.wait(1);
    Settle(game);
    game.wait(2);
    Scene account = OpenAccount(game);
    if (!game.tapButton(account, "link")) return ::testing::AssertionFailure() << "no link button";
    game.wait(0.5);
    Settle(game);
    game.wait(1);
    game.keepScene("code");
    if (game.run().exitCode != 0) return ::testing::AssertionFailure() << "the run failed";
    const std::string shown = game.snapshot("code").first("popup text", "popup main (cauilink)").shownTexts();
    code.clear();
    for (auto it = shown.rbegin(); it != shown.rend() && code.size() < 8; ++it)
        if (std::isalnum(static_cast<unsigned char>(*it))) code.insert(code.begin(), *it);
    if (code.size() != 8) return ::testing::AssertionFailure() << "no code in: " << shown;
    return ::testing::AssertionSuccess();
}

// Joins `seed`'s device to the player of `code`, by the keys, in a run of its own.
::testing::AssertionResult Join(GameRun& game, const std::string& code) {
    game.wait(3);
    Scene menu = OpenAccount(game);
    ::testing::AssertionResult tapped = game.tapButton(menu, "code");
    if (!tapped) return tapped;
    game.wait(1.5);
    for (char c : code)
        game.key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
    game.wait(0.5);
    Scene entry = game.look();
    tapped = game.tapButton(entry, "cauientry:ok");
    if (!tapped) return tapped;
    game.wait(0.5);
    Settle(game);
    game.wait(1);
    if (game.run().exitCode != 0) return ::testing::AssertionFailure() << "the joining run failed";
    return ::testing::AssertionSuccess();
}

TEST_F(OnlineServerRunTest, TwoDevicesWithTheirOwnSavesEndWithTheOneThatHasMorePlayOnBoth) {
    // The first device: an hour of play, the lessons done.
    const std::string seedA = scratch.file("seed_a");
    ASSERT_TRUE(SeedPlayer(data, url, seedA, scratch, 3600));
    GameRun first(data, scratch.file("first"), seedA);
    std::string code;
    ASSERT_TRUE(MakeLinkCode(first, url, code));

    // The second device: two hours of its own play, lessons not done; it joins the same player.
    const std::string seedB = scratch.file("seed_b");
    ASSERT_TRUE(SeedPlayer(data, url, seedB, scratch, 7200));
    Json::Value own = online::saveRecord(seedB + "/qrn.sav", scratch);
    for (int level = 0; level < 4; ++level)
        own["game_play_data"]["PackSaves"][0]["Completed"][level] = false;
    writeFile(scratch.file("own.json"), Json::writeString(Json::StreamWriterBuilder(), own));
    ASSERT_TRUE(
        online::runTool("save-write " + scratch.file("own.json") + " " + seedB + "/qrn.sav", "/dev/null"));
    GameRun second(data, scratch.file("second"), seedB);
    second.setLanguage("en");
    second.setExtraArgs({"--online-url", url, "--date", DAY});
    ASSERT_TRUE(Join(second, code));

    // Each device starts again, the second first: its copy holds more play and goes to the cloud,
    // and the first adopts it.
    // A run ends as soon as its script does: what it queued goes out at the next start.
    auto secondRead = Restart(second.saveDir(), "second_read");
    auto secondAgain = Restart(secondRead->saveDir(), "second_again");
    EXPECT_GE(CloudPlay(seedA), 7200) << "the second device's copy is in the cloud";
    auto firstAgain = Restart(first.saveDir(), "first_again");
    const Json::Value a = firstAgain->saveRecord(), b = secondAgain->saveRecord();
    EXPECT_GE(b["PlayTime"].asDouble(), 7200);
    EXPECT_GE(a["PlayTime"].asDouble(), 7200) << "the first device took the copy with more play";
    EXPECT_FALSE(a["game_play_data"]["PackSaves"][0]["Completed"][0].asBool()) << "the second's progress";
}

TEST_F(OnlineServerRunTest, AFreshSecondDeviceJoinsWithALinkCodeAndFindsTheFirstDevicesProgress) {
    const std::string seed = scratch.file("seed");
    const std::string player = NewPlayer(seed, 3600);
    ASSERT_FALSE(player.empty());
    // The first device's daily streak: five days in a row up to today, six at best.
    const int32_t today = static_cast<int32_t>(CalendarDate::Parse(DAY)->DayNumber());
    {
        Json::Value record = online::saveRecord(seed + "/qrn.sav", scratch);
        Json::Value& daily = record["daily"];
        daily["LastDay"] = today;
        daily["LastTime"] = 41.5;
        daily["BestTime"] = 33.0;
        daily["Streak"] = 5;
        daily["BestStreak"] = 6;
        daily["Solved"] = 11;
        daily["LastQueued"] = true;
        writeFile(scratch.file("streak.json"), Json::writeString(Json::StreamWriterBuilder(), record));
        ASSERT_TRUE(online::runTool("save-write " + scratch.file("streak.json") + " " + seed + "/qrn.sav",
                                    "/dev/null"));
    }
    GameRun first(data, scratch.file("first"), seed);
    std::string code;
    ASSERT_TRUE(MakeLinkCode(first, url, code));
    Restart(first.saveDir(), "first_sent");
    EXPECT_GE(CloudPlay(seed), 3600) << "the first device's save is in the cloud";

    // A device with no save at all joins by the keys; its next start adopts the cloud copy.
    GameRun second(data, scratch.file("second"));
    second.setLanguage("en");
    second.setExtraArgs({"--online-url", url, "--date", DAY});
    ASSERT_TRUE(Join(second, code));
    EXPECT_EQ(parseJson(readFile(second.saveDir() + "/online/account.json"))["player"].asString(), player);
    auto restarted = Restart(second.saveDir(), "restarted");
    EXPECT_GE(CloudPlay(seed), 3600) << "the joining device overwrote nothing";
    const Json::Value record = restarted->saveRecord();
    for (int level = 0; level < 4; ++level)
        EXPECT_TRUE(record["game_play_data"]["PackSaves"][0]["Completed"][level].asBool()) << level;
    EXPECT_EQ(record["daily"]["LastDay"].asInt(), today);
    EXPECT_EQ(record["daily"]["Streak"].asInt(), 5);
    EXPECT_EQ(record["daily"]["BestStreak"].asInt(), 6);

    // What the player sees there: the streak in the statistics.
    GameRun looks(data, scratch.file("looks"), restarted->saveDir());
    looks.setLanguage("en");
    looks.setExtraArgs({"--online-url", url, "--date", DAY});
    looks.wait(2);
    const Scene menu = looks.look();
    ASSERT_TRUE(looks.tapButton(menu, "stats"));
    looks.wait(1);
    const Scene stats = looks.look();
    const std::string streak = stats.first("daily_streak").shownTexts();
    const std::string best = stats.first("daily_best").shownTexts();
    EXPECT_EQ(streak.empty() ? '?' : streak.back(), '5') << streak;
    EXPECT_EQ(best.empty() ? '?' : best.back(), '6') << best;
}

} // namespace
} // namespace e2e
#endif

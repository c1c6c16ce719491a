// The server as an operator runs it: a second one on a busy port, a client that half-closes, the
// log, the assignment turn over a restart and shared by two processes.
#include "server/store/SqliteConnection.h"
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tests/tools/config-server/RawClient.h"
#include "tests/tools/config-server/ServerProcess.h"
#include "tools/config-server/VariantStore.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The turns handed out so far, as the store behind a turn file counts them.
int64_t TurnsTaken(const std::string& turnFile) {
    // Reads the counter through a connection of its own, beside the servers. No row means that no
    // turn has been counted yet, hence 0.
    SqliteConnection store(turnFile);
    SqlRows rows = store.Exec("SELECT value FROM counters WHERE name = $1", {VariantStore::TURN_COUNTER});
    return rows.empty() ? 0 : rows.at(0).Integer(0);
}

// Gives -1 when the request failed or was refused, and 0 when the answer cannot be unpacked or
// names no variant. Neither is an id in these tests, so both show up as a mismatch.
int32_t VariantOf(const httplib::Result& result) {
    if (!result || result->status != 200) return -1;
    return UnpackAnswer(std::vector<uint8_t>(result->body.begin(), result->body.end()))["_ID_ADS"].asInt();
}

// A listening socket on a free loopback port that shares its port as the HTTP library's servers
// do; -1 when it cannot be made.
int SharingListener(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // With this option on both sockets the system lets a second one bind the same port and spreads
    // new connections over the two. A successful bind is therefore no proof that the port was
    // free, which is the case this listener sets up.
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // The port in the address is still 0, so the system picks a free one at bind, and getsockname
    // then tells which.
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The holder knows only variant 1 and the late server only variant 2, so the id in an answer tells
// which of them gave it.
TEST(ConfigServerOperator, RefusesAPortInUseAndLeavesItsHolderEveryRequest) {
    TempDirectory dir;
    const std::string first = dir.File("first.json"), second = dir.File("second.json");
    WriteText(first, R"({"variants": {"1": {"A": 1}}, "assign": [1]})");
    WriteText(second, R"({"variants": {"2": {"A": 2}}, "assign": [2]})");

    // Held by another server of ours, then by a socket that allows sharing its port.
    ServerProcess holder(dir, first, {}, "0", "holder");
    ASSERT_GT(holder.Port(), 0) << holder.Log();
    int sharedPort = 0;
    int sharing = SharingListener(sharedPort);
    ASSERT_GE(sharing, 0);
    // The late server must give up in both cases: report no port, exit with status 1 and name the
    // busy address in its log.
    for (int port : {holder.Port(), sharedPort}) {
        ServerProcess late(dir, second, {}, std::to_string(port), "late");
        EXPECT_EQ(late.Port(), 0) << "listening on a busy port " << port;
        EXPECT_EQ(late.ExitStatus(), 1) << late.Log();
        EXPECT_NE(late.Log().find("127.0.0.1:" + std::to_string(port) + ": the port is already in use"),
                  std::string::npos)
            << late.Log();
    }
    close(sharing);

    // Every request still reaches the one server.
    httplib::Client client("127.0.0.1", holder.Port());
    // Without an id each request is assigned a variant, and the holder can assign only 1. Any 2 or
    // -1 among the twelve would be a request that went astray.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(VariantOf(client.Get("/kelvaro/qrn/config")), 1) << "request " << i;
}

TEST(ConfigServerOperator, AnswersAClientThatHalfClosesAfterItsRequest) {
    TempDirectory dir;
    const std::string variants = dir.File("variants.json");
    WriteText(variants, TWO_VARIANTS);
    ServerProcess server(dir, variants);
    ASSERT_GT(server.Port(), 0) << server.Log();
    // Each request pairs with the status at the same index below. The POST is refused with 405,
    // but its client must still get that answer.
    const std::string requests[] = {
        "GET /kelvaro/qrn/config?_ID_ADS=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "GET /kelvaro/qrn/config?_ID_ADS=2 HTTP/1.0\r\n\r\n",
        // The answer is owed even when the request and the end come in one segment with a body.
        "POST /kelvaro/qrn/config HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc",
    };
    const int statuses[] = {200, 200, 405};
    for (size_t i = 0; i < std::size(requests); ++i) {
        int fd = raw::Connect(server.Port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(raw::Send(fd, requests[i]));
        // Ends only the sending side. The server reads an end of stream right after the request,
        // while the client can still receive.
        shutdown(fd, SHUT_WR);
        raw::Answer answer = raw::Read(fd, 5);
        EXPECT_EQ(answer.status, statuses[i]) << requests[i] << answer.head;
        if (statuses[i] == 200) {
            EXPECT_EQ(
                UnpackAnswer(std::vector<uint8_t>(answer.body.begin(), answer.body.end()))["_ID_ADS"].asInt(),
                2);
        }
        close(fd);
    }
    EXPECT_TRUE(server.LogHas("_ID_ADS=2 -> 200 variant 2\n")) << server.Log();
    // A server that took the end of stream for a client that has gone would log the answer as
    // undelivered.
    EXPECT_EQ(server.Log().find("not delivered"), std::string::npos) << server.Log();
}

TEST(ConfigServerOperator, WritesEveryWarningOnOneLine) {
    TempDirectory dir;
    const std::string variants = dir.File("variants.json");
    // In a raw string the backslash and the n reach the file as two characters. The JSON parser
    // turns them into a real line break inside the parameter name, which the warning must escape
    // again.
    WriteText(variants, R"({"variants": {"1": {"A": 1, "line\nbreak": "x"}},
                          "assign": [1, "two", [1, 2], {"x": 1}, 9]})");
    ServerProcess server(dir, variants);
    ASSERT_GT(server.Port(), 0) << server.Log();
    ASSERT_TRUE(server.LogHas("variant(s)"));
    std::istringstream lines(server.Log());
    int warnings = 0;
    for (std::string line; std::getline(lines, line);) {
        // A line break printed raw would split a warning, and its second half would start without
        // this prefix.
        EXPECT_EQ(line.rfind("variants: ", 0), 0u)
            << "a line that does not say where it comes from: " << line;
        if (line.find("skipped") != std::string::npos) ++warnings;
    }
    // "line\nbreak" is no integer, and four assignments name no variant.
    EXPECT_EQ(warnings, 5) << server.Log();
    // Rejected entries are quoted as compact JSON on one line. In the last piece the doubled
    // backslash stands for a single one, so the log must hold the escape and not a line break.
    for (const char* piece : {"\"assign\" entry \"two\" is no known variant, skipped",
                              "\"assign\" entry [1,2] is no known variant, skipped",
                              "\"assign\" entry 9 is no known variant, skipped", "\"line\\nbreak\" is not"}) {
        EXPECT_NE(server.Log().find(piece), std::string::npos) << piece << " not in\n" << server.Log();
    }
}

// The server is destroyed at the end of each pass, so only the turn file carries the count over.
// The three runs take turns 0, 1 and 2, which over [1, 2] give variants 1, 2 and 1.
TEST(ConfigServerOperator, TheAssignmentTurnGoesOnAfterARestart) {
    TempDirectory dir;
    const std::string variants = dir.File("variants.json");
    WriteText(variants, TWO_VARIANTS);
    const std::vector<std::string> turn = {"--turn-file", dir.File("state/turn")};
    std::filesystem::create_directory(dir.File("state"));
    std::vector<int32_t> ids;
    for (int run = 0; run < 3; ++run) {
        ServerProcess server(dir, variants, turn);
        ASSERT_GT(server.Port(), 0) << server.Log();
        httplib::Client client("127.0.0.1", server.Port());
        // One new player per run: a turn that restarted would give them all variant 1.
        ids.push_back(VariantOf(client.Get("/kelvaro/qrn/config?_ID_ADS=0")));
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 1}));
    // One turn for each run: starting and stopping the server must not use up any.
    EXPECT_EQ(TurnsTaken(dir.File("state/turn")), 3);
    EXPECT_FALSE(std::filesystem::exists(dir.File("variants.json.turn"))) << "kept where it was told";
}

// The old file is plain text holding the next turn, under the default name beside the variant
// file, since no turn file is given here.
TEST(ConfigServerOperator, AnEarlierTurnFileGoesOnWhereItStopped) {
    TempDirectory dir;
    const std::string variants = dir.File("variants.json");
    WriteText(variants, TWO_VARIANTS);
    WriteText(dir.File("variants.json.turn"), "5\n"); // as the earlier program left it
    ServerProcess server(dir, variants);
    ASSERT_GT(server.Port(), 0) << server.Log();
    httplib::Client client("127.0.0.1", server.Port());
    // 5 modulo 2 is 1, the second entry, so variant 2. A count that began again at 0 would give
    // variant 1.
    EXPECT_EQ(VariantOf(client.Get("/kelvaro/qrn/config?_ID_ADS=0")), 2) << "turn 5 of [1, 2]";
    EXPECT_TRUE(server.LogHas("is a store now; the assignment turn goes on at 5")) << server.Log();
}

// The servers are separate processes, so a lock inside one of them could not keep the turns apart.
// Reading and advancing the counter has to be one step in the file they share.
TEST(ConfigServerOperator, TwoServersOnOneTurnFileNeverHandOutATurnTwice) {
    // As many variants as new players: each variant once, or a turn was handed out twice.
    constexpr int PLAYERS = 40, CLIENTS = 4;
    TempDirectory dir;
    std::string text = R"({"variants": {)", assign;
    for (int id = 1; id <= PLAYERS; ++id) {
        // Builds members such as "2": {"A": 2}, with a comma before all but the first, while
        // assign collects the same ids as a list. The pieces are put together when the file is
        // written.
        text +=
            (id > 1 ? ", " : "") + ("\"" + std::to_string(id) + "\": {\"A\": " + std::to_string(id) + "}");
        assign += (id > 1 ? ", " : "") + std::to_string(id);
    }
    const std::string variants = dir.File("variants.json");
    WriteText(variants, text + "}, \"assign\": [" + assign + "]}");
    const std::vector<std::string> turn = {"--turn-file", dir.File("turn.db")};
    ServerProcess first(dir, variants, turn, "0", "first");
    ServerProcess second(dir, variants, turn, "0", "second");
    ASSERT_GT(first.Port(), 0) << first.Log();
    ASSERT_GT(second.Port(), 0) << second.Log();

    std::mutex mutex;
    std::vector<int32_t> ids;
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c) {
        // The index is captured by value because the loop changes it while the thread is already
        // running.
        clients.emplace_back([&, c] {
            // Every thread has its own pair of clients, so their requests can overlap at both
            // servers.
            httplib::Client to[] = {httplib::Client("127.0.0.1", first.Port()),
                                    httplib::Client("127.0.0.1", second.Port())};
            for (int i = 0; i < PLAYERS / CLIENTS; ++i) {
                // Even threads start with the first server and odd ones with the second, then each
                // alternates. With ten requests per thread, each server gets five from every one
                // of them.
                const int32_t id = VariantOf(to[(c + i) % 2].Get("/kelvaro/qrn/config?_ID_ADS=0"));
                // Taken only after the answer is in: holding it during the request would put the
                // clients in a queue and hide a race between the servers.
                std::lock_guard<std::mutex> lock(mutex);
                ids.push_back(id);
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    // The answers arrive in no fixed order, so they are sorted before being compared with 1 to 40.
    // A turn handed out twice would repeat one id and leave another out, and a failed request
    // would show as -1.
    std::sort(ids.begin(), ids.end());
    std::vector<int32_t> each(PLAYERS);
    std::iota(each.begin(), each.end(), 1);
    EXPECT_EQ(ids, each);
    // The count must match too: 40 players took 40 turns, with none skipped between the two
    // processes.
    EXPECT_EQ(TurnsTaken(dir.File("turn.db")), PLAYERS);
}

} // namespace

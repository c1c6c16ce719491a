// Slow, idle and half-sent connections must not hold up other clients. The figures go to the
// test's output; the limits asserted are far above what the server needs, far below the seconds
// a held-up server took.
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tests/tools/config-server/RawClient.h"
#include "tests/tools/config-server/ServerProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SLOW_CONNECTIONS = 200;
// Spread over loopback source addresses so that the bound per address does not close them.
constexpr int SOURCES = 10;
constexpr int NORMAL_REQUESTS = 50;
constexpr auto REQUEST_SPACING = std::chrono::milliseconds(50);
// A held-up server answered after about 5 s.
constexpr double SLOWEST_ANSWER_ALLOWED = 1.0;
constexpr const char* REQUEST = "GET /kelvaro/qrn/config?_ID_ADS=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string Source(int index) {
    return "127.0.0." + std::to_string(2 + index % SOURCES);
}

double Millis(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

class ConfigServerSlowClients : public ::testing::Test {
  protected:
    void SetUp() override {
        variants = dir.File("variants.json");
        WriteText(variants, TWO_VARIANTS);
        server = std::make_unique<ServerProcess>(dir, variants);
        ASSERT_GT(server->Port(), 0) << server->Log();
        int probe = raw::Connect(server->Port(), Source(0));
        if (probe < 0) GTEST_SKIP() << "no loopback source address other than 127.0.0.1 here";
        close(probe);
    }
    void TearDown() override {
        for (int fd : fds)
            close(fd);
    }

    TempDirectory dir;
    std::string variants;
    std::unique_ptr<ServerProcess> server;
    std::vector<int> fds;
};

} // namespace

TEST_F(ConfigServerSlowClients, AnswersPromptlyWhileTwoHundredSlowOrIdleConnectionsAreOpen) {
    // Four kinds in turn: silent, half a head, idle after an answer (kept alive), one byte at a time.
    enum Kind { SILENT, HALF_HEAD, IDLE, TRICKLE };
    const std::string half = std::string(REQUEST).substr(0, 40);
    std::vector<int> trickling;
    for (int i = 0; i < SLOW_CONNECTIONS; ++i) {
        int fd = raw::Connect(server->Port(), Source(i));
        ASSERT_GE(fd, 0) << "connection " << i;
        fds.push_back(fd);
        switch (static_cast<Kind>(i % 4)) {
        case SILENT:
            break;
        case HALF_HEAD:
            ASSERT_TRUE(raw::Send(fd, half));
            break;
        case IDLE:
            ASSERT_TRUE(raw::Send(fd, REQUEST));
            ASSERT_EQ(raw::Read(fd, 5).status, 200) << "connection " << i;
            break;
        case TRICKLE:
            trickling.push_back(fd);
            break;
        }
    }
    // One byte of each trickling request every 100 ms, until the server closes them (or 5 s).
    const Clock::time_point start = Clock::now();
    std::atomic<bool> stop{false};
    std::vector<double> trickleClosedAfter(trickling.size(), -1);
    std::thread trickler([&] {
        for (size_t step = 0; !stop && Clock::now() - start < std::chrono::seconds(5); ++step) {
            bool open = false;
            for (size_t i = 0; i < trickling.size(); ++i) {
                if (trickleClosedAfter[i] >= 0) continue;
                char byte = REQUEST[step % (std::strlen(REQUEST) - 4)];
                if (send(trickling[i], &byte, 1, MSG_NOSIGNAL) != 1 || raw::ClosedByServer(trickling[i])) {
                    trickleClosedAfter[i] = Millis(Clock::now() - start) / 1000;
                } else {
                    open = true;
                }
            }
            if (!open) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Normal players meanwhile, each on a new connection.
    std::vector<double> answers;
    int failed = 0;
    for (int i = 0; i < NORMAL_REQUESTS; ++i) {
        httplib::Client client("127.0.0.1", server->Port());
        client.set_read_timeout(10, 0);
        Clock::time_point sent = Clock::now();
        auto result = client.Get("/kelvaro/qrn/config?_ID_ADS=2");
        answers.push_back(Millis(Clock::now() - sent));
        if (!result || result->status != 200) ++failed;
        std::this_thread::sleep_for(REQUEST_SPACING);
    }
    stop = true;
    trickler.join();

    std::vector<double> sorted = answers;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p95 = sorted[sorted.size() * 95 / 100];
    const double slowest = sorted.back();
    std::printf("%d slow or idle connections from %d addresses; %d normal requests: median %.2f ms, "
                "95th percentile %.2f ms, slowest %.2f ms\n",
                SLOW_CONNECTIONS, SOURCES, NORMAL_REQUESTS, median, p95, slowest);
    EXPECT_EQ(failed, 0);
    EXPECT_LT(slowest, SLOWEST_ANSWER_ALLOWED * 1000);

    // The trickling requests were cut at the head's time limit, not left to go on.
    double lastTrickleClosed = 0;
    for (size_t i = 0; i < trickling.size(); ++i) {
        EXPECT_GE(trickleClosedAfter[i], 0) << "trickling connection " << i << " still open after 5 s";
        lastTrickleClosed = std::max(lastTrickleClosed, trickleClosedAfter[i]);
    }
    std::printf("trickling requests closed by the server after at most %.2f s\n", lastTrickleClosed);
    // Silent and half-sent connections are gone too a little after the head's limit (2 s); kept-alive
    // idle ones may wait longer.
    std::this_thread::sleep_until(start + std::chrono::seconds(3));
    for (size_t i = 0; i < fds.size(); ++i) {
        if (i % 4 == SILENT || i % 4 == HALF_HEAD) {
            EXPECT_TRUE(raw::ClosedByServer(fds[i])) << "connection " << i;
        }
    }
}

TEST_F(ConfigServerSlowClients, BoundsTheConnectionsOfOneAddressAndStillServesIt) {
    const std::string crowded = Source(3);
    constexpr int OPENED = 100;
    for (int i = 0; i < OPENED; ++i) {
        int fd = raw::Connect(server->Port(), crowded);
        ASSERT_GE(fd, 0) << "connection " << i;
        fds.push_back(fd);
    }
    // Silent for longer than any real client takes to send its request after connecting.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The newest connection of the crowded address is served: the oldest waiting ones made room.
    int fresh = raw::Connect(server->Port(), crowded);
    ASSERT_GE(fresh, 0);
    fds.push_back(fresh);
    ASSERT_TRUE(raw::Send(fresh, REQUEST));
    Clock::time_point sent = Clock::now();
    EXPECT_EQ(raw::Read(fresh, 5).status, 200);
    const double answered = Millis(Clock::now() - sent);

    int open = 0;
    for (int fd : fds)
        open += raw::ClosedByServer(fd) ? 0 : 1;
    std::printf("%d connections from one address: %d left open; a new one answered in %.2f ms\n", OPENED + 1,
                open, answered);
    EXPECT_LE(open, 32);
    EXPECT_GT(open, 0);
    EXPECT_FALSE(raw::ClosedByServer(fresh)) << "kept alive after its answer";
}

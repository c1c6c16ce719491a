// What the program's first hand-written front got wrong, measured against the running program:
// a burst of clients from one address lost requests, pipelining clients held up everyone else,
// HEAD answers carried a body, `Expect: 100-continue` went unanswered, a full URL was not found.
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tests/tools/config-server/RawClient.h"
#include "tests/tools/config-server/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string KNOWN = "GET /kelvaro/qrn/config?_ID_ADS=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

double Millis(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

class ConfigServerFrontFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        variants = dir.File("variants.json");
        WriteText(variants, TWO_VARIANTS);
        server = std::make_unique<ServerProcess>(dir, variants);
        ASSERT_GT(server->Port(), 0) << server->Log();
    }

    TempDirectory dir;
    std::string variants;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(ConfigServerFrontFaults, ABurstOfClientsFromOneAddressIsEveryOneAnswered) {
    // As players behind one carrier's NAT: 200 at once, a new connection for every request.
    constexpr int CLIENTS = 200, EACH = 15;
    std::atomic<int> answered{0}, lost{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c) {
        clients.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < EACH; ++i) {
                int fd = raw::Connect(server->Port());
                bool ok = fd >= 0 && raw::Send(fd, KNOWN) && raw::Read(fd, 10).status == 200;
                (ok ? answered : lost)++;
                if (fd >= 0) close(fd);
            }
        });
    }
    const Clock::time_point start = Clock::now();
    go = true;
    for (auto& client : clients)
        client.join();
    std::printf("%d clients from one address, %d requests: %d answered, %d lost, in %.0f ms\n", CLIENTS,
                CLIENTS * EACH, answered.load(), lost.load(), Millis(Clock::now() - start));
    EXPECT_EQ(lost, 0);
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr double SANITIZER_SLOWDOWN = 5;
#else
constexpr double SANITIZER_SLOWDOWN = 1;
#endif

TEST_F(ConfigServerFrontFaults, PipeliningClientsDoNotHoldUpOthers) {
    // Forty kept-alive clients each send 400 requests at once, then read the answers.
    constexpr int PIPELINERS = 40, DEPTH = 400, NORMAL = 20;
    std::string batch;
    for (int i = 0; i < DEPTH; ++i)
        batch += KNOWN;
    std::atomic<long> pipelinedAnswers{0};
    std::atomic<int> sent{0};
    std::vector<std::thread> pipeliners;
    for (int p = 0; p < PIPELINERS; ++p) {
        pipeliners.emplace_back([&] {
            int fd = raw::Connect(server->Port());
            if (fd < 0) return;
            bool ok = raw::Send(fd, batch);
            ++sent;
            std::string in;
            for (int got = 0; ok && got < DEPTH; ++got) {
                ok = raw::Read(fd, 10, in).status == 200;
                if (ok) ++pipelinedAnswers;
            }
            close(fd);
        });
    }
    while (sent < PIPELINERS)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<double> waits;
    int failed = 0;
    for (int i = 0; i < NORMAL; ++i) {
        int fd = raw::Connect(server->Port());
        const Clock::time_point asked = Clock::now();
        if (fd < 0 || !raw::Send(fd, KNOWN) || raw::Read(fd, 10).status != 200) ++failed;
        waits.push_back(Millis(Clock::now() - asked));
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long answeredMeanwhile = pipelinedAnswers.load();
    for (auto& pipeliner : pipeliners)
        pipeliner.join();
    std::sort(waits.begin(), waits.end());
    std::printf("%d clients pipelining %d requests each (%ld answered while the normal ones ran); %d normal "
                "requests: median %.2f ms, slowest %.2f ms\n",
                PIPELINERS, DEPTH, answeredMeanwhile, NORMAL, waits[waits.size() / 2], waits.back());
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(pipelinedAnswers, PIPELINERS * DEPTH);
    // The old front served all a connection had buffered in one pass: seconds for the others. A
    // sanitizer's build runs everything several times slower, on CI's two cores too.
    EXPECT_LT(waits.back(), 500 * SANITIZER_SLOWDOWN);
}

TEST_F(ConfigServerFrontFaults, HeadAnswersCarryNoBody) {
    // The GET answer's head, no body, and the next answer on the connection intact.
    int fd = raw::Connect(server->Port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(
        raw::Send(fd, "HEAD /kelvaro/qrn/config?_ID_ADS=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + KNOWN));
    raw::Answer get;
    {
        // The HEAD answer's head, then the GET answer: read the head alone first.
        std::string in;
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (in.find("\r\n\r\n") == std::string::npos && Clock::now() < deadline) {
            char byte;
            if (recv(fd, &byte, 1, 0) != 1) break;
            in += byte;
        }
        ASSERT_EQ(in.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << in;
        size_t length = in.find("Content-Length: ");
        ASSERT_NE(length, std::string::npos) << in;
        get = raw::Read(fd, 5);
        ASSERT_EQ(get.status, 200) << "the answer after HEAD is garbled: " << get.head;
        // Same configuration, same length (the time in it has as many digits for years yet).
        EXPECT_EQ(std::stoul(in.substr(length + 16)), get.body.size());
    }
    close(fd);
}

TEST_F(ConfigServerFrontFaults, AClientExpectingContinueIsToldToSendItsBody) {
    // Then it gets its (refusing) answer.
    int fd = raw::Connect(server->Port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(raw::Send(fd,
                          "POST /kelvaro/qrn/config HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                          "Content-Length: 2\r\n\r\n"));
    raw::Answer interim = raw::Read(fd, 2);
    EXPECT_EQ(interim.head, "HTTP/1.1 100 Continue");
    ASSERT_TRUE(raw::Send(fd, "{}"));
    EXPECT_EQ(raw::Read(fd, 5).status, 405);
    close(fd);
}

TEST_F(ConfigServerFrontFaults, AFullUrlIsTheSameRequest) {
    // As a proxy sends it.
    int fd = raw::Connect(server->Port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(raw::Send(fd, "GET http://127.0.0.1:" + std::to_string(server->Port()) +
                                  "/kelvaro/qrn/config?_ID_ADS=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    raw::Answer full = raw::Read(fd, 5);
    ASSERT_EQ(full.status, 200);
    EXPECT_EQ(UnpackAnswer(std::vector<uint8_t>(full.body.begin(), full.body.end()))["_ID_ADS"].asInt(), 2);
    close(fd);
}

} // namespace

/*
 * Drives kvNet through engine::HttpClient with transports that answer from a script or from worker
 * threads, so no network is needed. An answer travels in two steps: MainThreadQueue brings it to
 * the main thread, then net.Update() runs the caller's callback. The tests move these steps by
 * hand to pin down when, in which order and on which thread a callback runs. The client and the
 * queue are shared by the whole process, so the transport is installed at the start of a test that
 * sends requests and the client is reset at its end.
 */
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvNet.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"
#include "engine/io/ScriptedHttpTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using engine::ScriptedHttpTransport;

// The application object as far as requests need it: the short name "qrn" turns up in the
// User-Agent header.
class NetGame : public kvGame {
  public:
    NetGame() : kvGame(nullptr) {}
    std::string GetAndroidPackage() override { return "com.example.net"; }
    std::string GetGameShortName() override { return "qrn"; }
    std::string GetGameNameLocId() override { return "name"; }
};

// The defaulted comparison lets a test check a whole vector at once, so a missing, doubled or
// misplaced answer fails too.
struct Answer {
    int code;
    std::string body;
    bool operator==(const Answer&) const = default;
};

class Net : public ::testing::Test {
  protected:
    void SetUp() override { engine::HttpClient::getInstance()->setTransport(transport); }
    void TearDown() override {
        // The client goes first, then the queue is emptied, so work left by one test runs while
        // the fixture's members still exist and not inside the next test.
        engine::HttpClient::reset();
        engine::MainThreadQueue::getInstance().drain();
    }

    // One frame: the main-thread queue, then the services.
    void Frame() {
        // Draining before the update delivers an arrived answer in this same frame; the other way
        // round it would wait one frame more.
        engine::MainThreadQueue::getInstance().drain();
        net.Update(1.0f / 60);
    }

    // The tag shows which request an answer belongs to: tag "a" with body "{}" is stored as
    // "a:{}", and an empty body leaves just "a:".
    kvNet::Callback Collect(const std::string& tag) {
        return [this, tag](int32_t code, const std::vector<uint8_t>& body) {
            answers.push_back({code, tag + ":" + std::string(body.begin(), body.end())});
        };
    }

    std::shared_ptr<ScriptedHttpTransport> transport = std::make_shared<ScriptedHttpTransport>();
    kvNet net;
    std::vector<Answer> answers;
};

TEST_F(Net, AnswersWaitForTheServicesUpdate) {
    // Not used by name below, but its existence is what gives the request its User-Agent.
    NetGame game;
    transport->script("https://example.com/config", ScriptedHttpTransport::text(200, "{}"));
    net.HTTP("https://example.com/config", Collect("a"));
    EXPECT_EQ(net.GetPendingCount(), 1u);
    engine::MainThreadQueue::getInstance().drain();
    EXPECT_TRUE(answers.empty()); // arrived, not yet delivered
    net.Update(0);
    EXPECT_EQ(answers, (std::vector<Answer>{{200, "a:{}"}}));
    EXPECT_EQ(net.GetPendingCount(), 0u);
    // Stops the test here if nothing was sent, since the next line reads element 0.
    ASSERT_EQ(transport->requests().size(), 1u);
    EXPECT_EQ(transport->requests()[0].headers, std::vector<std::string>{"User-Agent: qrn and"});
}

TEST_F(Net, WithoutTheApplicationThereIsNoUserAgent) {
    // An HTTP error status is an ordinary answer: code and body reach the callback unchanged,
    // unlike a failure to connect.
    transport->setFallback(ScriptedHttpTransport::text(404, "missing"));
    net.HTTP("https://example.com/x", Collect("a"));
    Frame();
    EXPECT_EQ(answers, (std::vector<Answer>{{404, "a:missing"}}));
    EXPECT_TRUE(transport->requests()[0].headers.empty());
}

TEST_F(Net, AnswersInReverseOrderAreEachDeliveredAtTheirOwnFrame) {
    // The last argument counts advance() steps. After one step "fast" is due, after two "slow", so
    // the request sent first is answered last.
    transport->script("https://example.com/slow", ScriptedHttpTransport::text(200, "slow", 2));
    transport->script("https://example.com/fast", ScriptedHttpTransport::text(200, "fast", 1));
    net.HTTP("https://example.com/slow", Collect("1"));
    net.HTTP("https://example.com/fast", Collect("2"));
    Frame();
    EXPECT_TRUE(answers.empty());
    transport->advance(1);
    Frame();
    EXPECT_EQ(answers, (std::vector<Answer>{{200, "2:fast"}}));
    transport->advance(1);
    Frame();
    EXPECT_EQ(answers, (std::vector<Answer>{{200, "2:fast"}, {200, "1:slow"}}));
}

TEST_F(Net, FailuresArriveAsMinusOneWithNoBody) {
    // Neither a script nor a fallback is set, so the https request fails as well as the ftp one.
    // Both callbacks must still run.
    net.HTTP("ftp://example.com/file", Collect("refused"));
    net.HTTP("https://example.com/down", Collect("network"));
    Frame();
    EXPECT_EQ(answers,
              (std::vector<Answer>{{engine::HTTP_FAILED, "refused:"}, {engine::HTTP_FAILED, "network:"}}));
}

TEST_F(Net, ACallbackMaySendTheNextRequest) {
    transport->setFallback(ScriptedHttpTransport::text(200, "ok"));
    // This callback calls HTTP() while Update() is delivering, so the service has to cope with a
    // new request during delivery. The queue was already drained for this frame, which is why the
    // second answer needs another Frame().
    net.HTTP("https://example.com/1", [&](int32_t, const std::vector<uint8_t>&) {
        answers.push_back({1, "first"});
        net.HTTP("https://example.com/2", Collect("second"));
    });
    Frame();
    EXPECT_EQ(answers.size(), 1u);
    Frame();
    EXPECT_EQ(answers, (std::vector<Answer>{{1, "first"}, {200, "second:ok"}}));
}

TEST(NetLifetime, AnAnswerAfterTheServiceIsGoneReachesNobody) {
    auto transport = std::make_shared<ScriptedHttpTransport>();
    engine::HttpClient::getInstance()->setTransport(transport);
    // HELD keeps the answer back until answerAll(), which lets the service be destroyed with the
    // request still open.
    transport->setFallback(ScriptedHttpTransport::text(200, "late", ScriptedHttpTransport::HELD));
    // Declared outside the inner scope so that a callback running after the service is gone would
    // still write to a live variable and be noticed.
    bool called = false;
    {
        kvNet net;
        net.HTTP("https://example.com/late", [&](int32_t, const std::vector<uint8_t>&) { called = true; });
    }
    transport->answerAll();
    engine::MainThreadQueue::getInstance().drain();
    EXPECT_FALSE(called);
    engine::HttpClient::reset();
}

TEST(NetLifetime, SingletonMessages) {
    engine::LogCapture logs;
    // The newer service takes over Get(). Destroying it leaves nullptr and does not bring the
    // first one back, so the first one's own destruction finds no singleton and logs the second
    // message.
    auto first = std::make_unique<kvNet>();
    auto second = std::make_unique<kvNet>();
    EXPECT_TRUE(logs.contains("already existing singleton kvNet"));
    EXPECT_EQ(kvNet::Get(), second.get());
    second.reset();
    EXPECT_EQ(kvNet::Get(), nullptr);
    EXPECT_FALSE(logs.contains("double destroy kvNet"));
    first.reset();
    EXPECT_TRUE(logs.contains("double destroy kvNet"));
}

// Answers from worker threads, as the real transport gives them.
class ThreadedTransport : public engine::HttpTransport {
  public:
    // Destroying a std::thread that is still joinable ends the process, so each worker is joined
    // first.
    ~ThreadedTransport() override {
        for (std::thread& worker : _workers)
            worker.join();
    }
    void send(engine::HttpRequest request, Completion done) override {
        // Delays run 0, 1, 2, 3, 4 ms and start again with the sixth request, so completions
        // overlap and can overtake each other.
        int delayMs = static_cast<int>(_workers.size() % 5);
        // The request and the completion are moved into the thread because it goes on after send()
        // returns.
        _workers.emplace_back([request = std::move(request), done = std::move(done), delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // The last part of the URL becomes the body: ".../17" answers "17", which identifies
            // the request.
            std::string body = request.url.substr(request.url.rfind('/') + 1);
            done(engine::HttpResult{200, std::vector<uint8_t>(body.begin(), body.end()), {}});
        });
    }

  private:
    std::vector<std::thread> _workers;
};

TEST(NetThreads, AnswersFromOtherThreadsAreDeliveredOnTheMainThread) {
    constexpr int REQUESTS = 24;
    auto transport = std::make_shared<ThreadedTransport>();
    engine::HttpClient::getInstance()->setTransport(transport);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> bodies;
    bool offMain = false;
    {
        kvNet net;
        for (int i = 0; i < REQUESTS; ++i) {
            net.HTTP("https://example.com/" + std::to_string(i),
                     [&](int32_t, const std::vector<uint8_t>& body) {
                         // Once true it stays true, so a single callback on a wrong thread is
                         // enough to fail.
                         offMain = offMain || std::this_thread::get_id() != mainThread;
                         bodies.emplace_back(body.begin(), body.end());
                     });
        }
        // A bound against a hang, not a speed check.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (bodies.size() < REQUESTS && std::chrono::steady_clock::now() < giveUp) {
            engine::MainThreadQueue::getInstance().drain();
            net.Update(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    engine::HttpClient::reset();
    // Drops the test's own reference; the workers are joined when the last owner lets go.
    transport.reset();
    std::sort(bodies.begin(), bodies.end());
    std::vector<std::string> expected;
    for (int i = 0; i < REQUESTS; ++i)
        expected.push_back(std::to_string(i));
    // Arrival order varies, so both lists are sorted as text ("1", "10", "11", ..., "2"). Equality
    // then also rules out lost and doubled answers.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bodies, expected);
    EXPECT_FALSE(offMain);
}

} // namespace

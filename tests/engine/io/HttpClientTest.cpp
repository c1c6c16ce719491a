/*
 * Checks how HttpClient hands answers back, with a scripted transport in place of the network.
 * Each test sets replies on `fake`, sends through the client, then calls frame() to drain
 * MainThreadQueue, because callbacks are expected in that drain and not inside the sending call.
 * Replies with a delay need fake->advance() first, and held ones need answerAll(), before a drain
 * can deliver them. The client and the queue are singletons shared by all the tests, so the
 * fixture resets and drains them on both sides of each test.
 */
#include "engine/io/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/ScriptedHttpTransport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;

namespace {

// One callback as it was delivered. Tests index into `answers`, so the order of these entries is
// the order of delivery and not of sending.
struct Answer {
    std::string tag;
    int code;
    std::string body;
};

class HttpClientTest : public testing::Test {
  protected:
    void SetUp() override {
        // The reset and drain come before the new fake is installed, so work left over from an
        // earlier test cannot land among this test's answers.
        HttpClient::reset();
        MainThreadQueue::getInstance().drain();
        fake = std::make_shared<ScriptedHttpTransport>();
        client->setTransport(fake);
    }
    void TearDown() override {
        // Callbacks made by request() hold a raw pointer to this fixture, so the queue is emptied
        // while `answers` still exists.
        HttpClient::reset();
        MainThreadQueue::getInstance().drain();
    }

    // Sends a GET whose answer is appended to `answers` under `tag`.
    void request(const std::string& url, const std::string& tag, HttpClient::Headers headers = {}) {
        // `tag` is captured by value because the callback runs after request() has returned.
        client->get(url, headers, [this, tag](int code, std::vector<uint8_t> body) {
            answers.push_back({tag, code, std::string(body.begin(), body.end())});
        });
    }
    // One frame's worth of main-thread work.
    void frame() { MainThreadQueue::getInstance().drain(); }

    // Taken once per fixture and still used after HttpClient::reset(), so reset() has to restore
    // the same instance rather than create another.
    HttpClient* client = HttpClient::getInstance();
    // Shared with the client, which lets a test steer the clock and read the recorded requests
    // while the client sends through it.
    std::shared_ptr<ScriptedHttpTransport> fake;
    std::vector<Answer> answers;
};

TEST_F(HttpClientTest, AnswerArrivesOnALaterDrainNeverInsideTheCall) {
    fake->script("https://conf.example/kelvaro/quarn/config?_ID_ADS=1",
                 ScriptedHttpTransport::text(200, "payload"));
    request("https://conf.example/kelvaro/quarn/config?_ID_ADS=1", "config", {"User-Agent: quarn and"});
    // The fake answered inside send, yet nothing ran yet.
    EXPECT_TRUE(answers.empty());
    // A request stays pending until its callback has run, even if the transport has already
    // answered. That is why the count is 1 here and 0 after the frame.
    EXPECT_EQ(client->getPendingCount(), 1u);
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, 200);
    EXPECT_EQ(answers[0].body, "payload");
    EXPECT_EQ(client->getPendingCount(), 0u);

    std::vector<HttpRequest> sent = fake->requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].headers, std::vector<std::string>{"User-Agent: quarn and"});
    // get() takes no size limit, so this value was filled in by the client before the request
    // reached the transport.
    EXPECT_EQ(sent[0].maxBodySize, HttpClient::DEFAULT_MAX_BODY_SIZE);
}

TEST_F(HttpClientTest, TwoAnswersInReverseOrderAreEachDeliveredAfterTheirOwnArrival) {
    // The delays are on the fake's clock: "a" is due at 0.2 and "b" at 0.1. The first advance(0.1)
    // therefore releases only "b", and the second brings the clock to 0.2 and releases "a".
    fake->script("http://h/a", ScriptedHttpTransport::text(200, "A", 0.2));
    fake->script("http://h/b", ScriptedHttpTransport::text(200, "B", 0.1));
    request("http://h/a", "a");
    request("http://h/b", "b");
    frame();
    EXPECT_TRUE(answers.empty());

    fake->advance(0.1);
    EXPECT_TRUE(answers.empty()); // arrived, but delivery waits for the frame
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].tag, "b");

    fake->advance(0.1);
    frame();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].tag, "a");
    EXPECT_EQ(answers[1].body, "A");
}

TEST_F(HttpClientTest, HttpStatusesKeepTheirBodyFailuresGiveNone) {
    fake->script("http://h/missing", ScriptedHttpTransport::text(404, "not here"));
    // This failed reply carries a body byte, so the empty body expected below shows that it is
    // dropped on the way to the callback.
    fake->script("http://h/down", ScriptedHttpTransport::Reply{HTTP_FAILED, {'x'}, 0, {"X: y"}});
    request("http://h/missing", "404");
    request("http://h/down", "down");
    // With neither a script nor a handler for this URL, the fake's fallback answers, and that
    // counts as a failure.
    request("http://h/unscripted", "fallback");
    frame();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].code, 404);
    EXPECT_EQ(answers[0].body, "not here");
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(answers[i].code, HTTP_FAILED) << answers[i].tag;
        EXPECT_EQ(answers[i].body, "") << answers[i].tag;
    }
}

TEST_F(HttpClientTest, ScriptedRepliesAreUsedInOrderAndTheLastRepeats) {
    fake->script("http://h/c", ScriptedHttpTransport::failure());
    fake->script("http://h/c", ScriptedHttpTransport::text(200, "ok"));
    // Two replies serve three requests: request 0 takes the failure, request 1 takes the 200, and
    // request 2 gets the 200 again because the last reply is not used up.
    for (int i = 0; i < 3; ++i)
        request("http://h/c", std::to_string(i));
    frame();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].code, HTTP_FAILED);
    EXPECT_EQ(answers[1].code, 200);
    EXPECT_EQ(answers[2].code, 200);
}

TEST_F(HttpClientTest, BodyOverTheCapFails) {
    // The cap is inclusive: "four" is exactly 4 bytes and passes, while "fives" is 5 and fails. An
    // oversized body is dropped as a whole, not cut to 4 bytes.
    client->setMaxBodySize(4);
    fake->script("http://h/fits", ScriptedHttpTransport::text(200, "four"));
    fake->script("http://h/big", ScriptedHttpTransport::text(200, "fives"));
    LogCapture capture;
    request("http://h/fits", "fits");
    request("http://h/big", "big");
    frame();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].code, 200);
    EXPECT_EQ(answers[0].body, "four");
    EXPECT_EQ(answers[1].code, HTTP_FAILED);
    EXPECT_EQ(answers[1].body, "");
    EXPECT_TRUE(capture.contains("HttpClient: answer of http://h/big is larger than 4 bytes"));
    // The changed cap travels with each request, so a transport can apply the limit too.
    EXPECT_EQ(fake->requests().at(1).maxBodySize, 4u);
}

TEST_F(HttpClientTest, ScriptsByMethodComeFirstThenTheHandlerThenTheFallback) {
    // Both scripts cover the same URL. The PUT takes the one tied to its method (412), and the GET
    // falls through to the one for any method (200).
    fake->script("PUT", "http://h/s", ScriptedHttpTransport::Reply{412, {'o', 'l', 'd'}, 0, {"ETag: \"9\""}});
    fake->script("http://h/s", ScriptedHttpTransport::text(200, "any"));
    fake->setHandler([](const HttpRequest& request) -> std::optional<ScriptedHttpTransport::Reply> {
        // Returning nullopt declines the request, which passes it on to the fallback. The POST to
        // /other ends there with HTTP_FAILED.
        if (request.url != "http://h/handled") return std::nullopt;
        return ScriptedHttpTransport::text(200, request.method + " " +
                                                    std::string(request.body.begin(), request.body.end()));
    });
    std::vector<HttpResult> results;
    // Uses send() because get() offers no method or body, and its callback gets no response
    // headers.
    auto send = [&](const std::string& method, const std::string& url, const std::string& body) {
        HttpRequest request;
        request.method = method;
        request.url = url;
        request.body.assign(body.begin(), body.end());
        request.headers = {"If-Match: \"8\""};
        client->send(request, [&results](HttpResult result) { results.push_back(std::move(result)); });
    };
    send("PUT", "http://h/s", "new");
    send("GET", "http://h/s", "");
    send("POST", "http://h/handled", "body");
    send("POST", "http://h/other", "");
    frame();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].code, 412);
    // Header lookup ignores case, so "ETAG" finds the scripted "ETag". The value comes back
    // without the space after the colon but with its quotes.
    EXPECT_EQ(results[0].header("ETAG"), "\"9\"");
    EXPECT_EQ(results[1].code, 200);
    EXPECT_EQ(std::string(results[2].body.begin(), results[2].body.end()), "POST body");
    EXPECT_EQ(results[3].code, HTTP_FAILED);
    std::vector<HttpRequest> sent = fake->requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].headers, std::vector<std::string>{"If-Match: \"8\""});
    EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()), "new");
}

TEST_F(HttpClientTest, UnknownMethodsAndHeadersWithLineBreaksNeverReachTheTransport) {
    LogCapture capture;
    std::vector<HttpResult> results;
    HttpRequest odd;
    odd.method = "CONNECT";
    odd.url = "http://h/x";
    HttpRequest injected;
    // The method is left at its default here and in `nameless`, so the header alone is the ground
    // for refusal.
    injected.url = "http://h/x";
    // Written out as it stands, this value would end its own line and start a second header, so
    // the request is refused before sending.
    injected.headers = {"X-A: 1\r\nX-Injected: 2"};
    HttpRequest nameless;
    nameless.url = "http://h/x";
    nameless.headers = {"no colon"};
    for (HttpRequest* request : {&odd, &injected, &nameless})
        client->send(*request, [&results](HttpResult result) { results.push_back(std::move(result)); });
    // Refusals take the same route as answers: one callback each, with HTTP_FAILED, run by the
    // drain.
    frame();
    ASSERT_EQ(results.size(), 3u);
    for (const HttpResult& result : results)
        EXPECT_EQ(result.code, HTTP_FAILED);
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_TRUE(capture.contains("refusing method CONNECT"));
    EXPECT_TRUE(capture.contains("refusing a malformed header"));
}

// Each parameter pairs a URL with whether the transport should see it.
class HttpClientUrls : public HttpClientTest,
                       public testing::WithParamInterface<std::pair<std::string, bool>> {};

TEST_P(HttpClientUrls, OnlyHttpAndHttpsReachTheTransport) {
    const auto& [url, allowed] = GetParam();
    LogCapture capture;
    request(url, "x");
    EXPECT_TRUE(answers.empty());
    frame();
    ASSERT_EQ(answers.size(), 1u);
    // The fake has no script for the allowed URLs, so they would end in failure as well. The
    // number of recorded requests is what tells the two cases apart.
    EXPECT_EQ(fake->requests().size(), allowed ? 1u : 0u);
    if (!allowed) {
        EXPECT_EQ(answers[0].code, HTTP_FAILED);
        EXPECT_TRUE(capture.contains("HttpClient: refusing URL"));
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, HttpClientUrls,
                         testing::Values(std::make_pair("http://h/x", true),
                                         std::make_pair("HTTPS://h/x", true),
                                         std::make_pair("file:///etc/passwd", false),
                                         std::make_pair("ftp://h/x", false),
                                         std::make_pair("gopher://h", false), std::make_pair("h/x", false),
                                         std::make_pair("http://", false), std::make_pair("", false)));

TEST_F(HttpClientTest, CancelledAndResetRequestsNeverCallBack) {
    fake->script("http://h/slow", ScriptedHttpTransport::text(200, "late", ScriptedHttpTransport::HELD));
    request("http://h/slow", "cancelled");
    request("http://h/now", "queued"); // answered inside send, still queued for the frame
    // Two stages are cancelled at once: "cancelled" is still held by the transport, while "queued"
    // has its answer waiting in the main-thread queue. Neither may reach its callback.
    client->cancelAll();
    EXPECT_EQ(client->getPendingCount(), 0u);
    // Releases the answer of a request that is already cancelled; the client has to ignore it.
    fake->answerAll();
    frame();
    EXPECT_TRUE(answers.empty());

    // New requests after the cancel are delivered as usual.
    request("http://h/slow", "after");
    fake->answerAll();
    frame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].tag, "after");
}

// A transport that answers twice, from another thread.
class UnrulyTransport : public HttpTransport {
  public:
    // Joining the thread makes both answers arrive before send() returns, so the test needs no
    // waiting and a single frame() is enough.
    void send(HttpRequest, Completion done) override {
        std::thread([done] {
            done(HttpResult{200, {'1'}, {}});
            done(HttpResult{500, {'2'}, {}});
        }).join();
    }
};

TEST_F(HttpClientTest, AnswersFromWorkerThreadsRunOnTheDrainingThreadOnce) {
    client->setTransport(std::make_shared<UnrulyTransport>());
    std::thread::id ranOn;
    int calls = 0;
    client->get("http://h/x", {}, [&](int code, std::vector<uint8_t>) {
        ranOn = std::this_thread::get_id();
        ++calls;
        EXPECT_EQ(code, 200);
    });
    frame();
    // Both answers were in before the drain, yet only the first, with code 200, is delivered; the
    // 500 is ignored.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(HttpClientTest, ResetRestoresTheDefaults) {
    client->setMaxBodySize(3);
    client->setTimeouts(1, 2);
    HttpClient::reset();
    EXPECT_EQ(client->getMaxBodySize(), HttpClient::DEFAULT_MAX_BODY_SIZE);
    // reset() replaces the transport too, so a test that resets midway must install its fake again
    // before sending.
    EXPECT_NE(client->getTransport(), fake);
}

} // namespace

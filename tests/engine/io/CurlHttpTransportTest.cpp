/*
 * Runs the HTTP client and its curl transport against a real server on the loopback interface,
 * whose answers are chosen by path in one routing function. Requests go out through the shared
 * client, and their callbacks fill optionals while the test thread keeps draining the main thread
 * queue; without that draining no answer would be seen. The shared client is reset around each
 * test, so time and size limits do not carry over. One test bypasses the client and drives a
 * transport of its own.
 */
#include "engine/io/CurlHttpTransport.h"

#include "LoopbackServer.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace engine;
using engine::testing_support::LoopbackServer;

namespace {

struct Got {
    int code = 0;
    std::string body;
};

// Picks the answer from the path alone and reads the raw request only where the reply must show
// what was sent. An unknown path gives 500 with the path in the body, so a mistyped URL shows up
// in the failed comparison.
LoopbackServer::Response route(const std::string& path, const std::string& raw) {
    if (path == "/ok") return {200, "hello", {}, 0};
    if (path == "/missing") return {404, "no such page", {}, 0};
    if (path == "/agent") {
        // "User-Agent: " is 12 characters long, so the value starts at at + 12, and its length up
        // to the line end has the same 12 taken off.
        size_t at = raw.find("User-Agent: ");
        std::string agent =
            at == std::string::npos ? "" : raw.substr(at + 12, raw.find("\r\n", at) - at - 12);
        return {200, agent, {}, 0};
    }
    if (path == "/big") return {200, std::string(64 * 1024, 'b'), {}, 0};
    if (path == "/slow") return {200, "late", {}, 3000};
    if (path == "/slow-short") return {200, "short", {}, 1500};
    if (path == "/to-ok") return {302, "", {"Location: /ok"}, 0};
    if (path == "/to-file") return {302, "", {"Location: file:///etc/hostname"}, 0};
    if (path == "/echo") {
        // The request line, the If-Match header and the body, with a version header in the answer.
        size_t headEnd = raw.find("\r\n\r\n");
        size_t at = raw.find("If-Match: ");
        // "If-Match: " takes 10 characters; a request without the header is echoed as "-", which
        // cannot be mistaken for an empty value.
        std::string match =
            at == std::string::npos ? "-" : raw.substr(at + 10, raw.find("\r\n", at) - at - 10);
        // The text before the first space is the method, and headEnd + 4 skips the blank line that
        // ends the headers. X-Two is sent twice so that a test can see which value a lookup
        // returns.
        return {201,
                raw.substr(0, raw.find(' ')) + "|" + match + "|" + raw.substr(headEnd + 4),
                {"ETag: \"v7\"", "X-Two: a", "X-Two: b"},
                0};
    }
    if (path == "/post-to-echo") return {307, "", {"Location: /echo"}, 0};
    if (path == "/cut") return {200, std::string(4000, 'c'), {}, 0, 1000};
    return {500, "unexpected path " + path, {}, 0};
}

class CurlHttpTransportTest : public testing::Test {
  protected:
    void SetUp() override {
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does.
        if (!server.ok()) GTEST_SKIP() << "cannot listen on the loopback interface";
        HttpClient::reset();
        // Clears out what an earlier test may have left in the queue before this test sends
        // anything.
        MainThreadQueue::getInstance().drain();
        client->setTransport(std::make_shared<CurlHttpTransport>());
    }
    void TearDown() override {
        HttpClient::reset();
        MainThreadQueue::getInstance().drain();
    }

    // The target is captured by reference and stays empty until the callback runs, so it must
    // outlive the request. An empty optional means "no answer yet", which differs from an answer
    // with code 0.
    void get(const std::string& url, std::optional<Got>& into, HttpClient::Headers headers = {}) {
        client->get(url, headers, [&into](int code, std::vector<uint8_t> body) {
            into = Got{code, std::string(body.begin(), body.end())};
        });
    }

    // Runs frames until every answer came or ten seconds passed.
    bool waitFor(const std::vector<std::optional<Got>*>& all) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Callbacks run inside this call, on the test's own thread, which is why the optionals
            // need no lock.
            MainThreadQueue::getInstance().drain();
            bool done = true;
            for (auto* one : all)
                done = done && one->has_value();
            if (done) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    LoopbackServer server{route};
    // Fetched once, before SetUp calls reset(), so the tests rely on reset() keeping the same
    // instance.
    HttpClient* client = HttpClient::getInstance();
};

TEST_F(CurlHttpTransportTest, FetchesBodiesAndStatusesWithTheGivenHeaders) {
    std::optional<Got> ok, missing, agent, redirected;
    get(server.url("/ok"), ok);
    get(server.url("/missing"), missing);
    get(server.url("/agent"), agent, {"User-Agent: quarn and"});
    get(server.url("/to-ok"), redirected);
    ASSERT_TRUE(waitFor({&ok, &missing, &agent, &redirected}));
    EXPECT_EQ(ok->code, 200);
    EXPECT_EQ(ok->body, "hello");
    EXPECT_EQ(missing->code, 404);
    EXPECT_EQ(missing->body, "no such page");
    EXPECT_EQ(agent->body, "quarn and");
    // The client reports the final answer of a followed redirect: 200 from /ok, not the 302 that
    // led there.
    EXPECT_EQ(redirected->code, 200);
    EXPECT_EQ(redirected->body, "hello");
}

TEST_F(CurlHttpTransportTest, NetworkFailuresGiveAFailedCodeAndNoBody) {
    LogCapture capture;
    // Set before the requests so that they are covered; the limit has to run out before /slow
    // answers, or that request would succeed.
    client->setTimeouts(2, 0.5);
    std::optional<Got> refused, timedOut, toFile, tooBig;
    get("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x", refused);
    get(server.url("/slow"), timedOut);
    get(server.url("/to-file"), toFile); // a redirect may not leave http/https
    ASSERT_TRUE(waitFor({&refused, &timedOut, &toFile}));
    for (auto* got : {&refused, &timedOut, &toFile}) {
        EXPECT_EQ((*got)->code, HTTP_FAILED);
        EXPECT_EQ((*got)->body, "");
    }
    // Compared with "at least", since the three failures must each be logged but further lines
    // with this prefix do no harm.
    EXPECT_GE(capture.count("HttpClient: GET "), 3u);

    // /big sends 64 * 1024 = 65536 bytes, far over the limit of 1000. The whole request then fails
    // although the server said 200, and no partial body is handed over.
    client->setMaxBodySize(1000);
    get(server.url("/big"), tooBig);
    ASSERT_TRUE(waitFor({&tooBig}));
    EXPECT_EQ(tooBig->code, HTTP_FAILED);
    EXPECT_EQ(tooBig->body, "");
    EXPECT_TRUE(capture.contains("is larger than 1000 bytes"));
}

TEST_F(CurlHttpTransportTest, ASlowAnswerHoldsNoOtherBack) {
    std::optional<Got> slow, quick;
    get(server.url("/slow-short"), slow);
    get(server.url("/ok"), quick);
    // The quick request was sent second, so it can only finish first if the two run side by side.
    // The wait ends as soon as it is answered, while the slow one is still pending.
    ASSERT_TRUE(waitFor({&quick}));
    EXPECT_FALSE(slow.has_value());
    ASSERT_TRUE(waitFor({&slow}));
    EXPECT_EQ(slow->body, "short");
}

TEST_F(CurlHttpTransportTest, DestroyingTheTransportFailsRequestsInFlight) {
    // This transport is used without the client, so the callback does not pass through the main
    // thread queue and may run on the worker; the mutex guards the result for that reason.
    auto transport = std::make_shared<CurlHttpTransport>();
    std::optional<HttpResult> result;
    std::mutex mutex;
    HttpRequest request;
    request.url = server.url("/slow");
    transport->send(request, [&](HttpResult r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
    });
    // Gives the request time to get under way, while /slow is still far from answering, so that
    // destruction meets it in flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    transport.reset(); // joins the worker
    // Taken only after the reset: holding it while the worker is joined would deadlock with a
    // callback waiting for the same mutex.
    std::lock_guard lock(mutex);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->code, HTTP_FAILED);
}

TEST_F(CurlHttpTransportTest, MethodsCarryTheirBodiesAndHeadersAndAnswersTheirHeaders) {
    struct Case {
        const char* method;
        std::string body;
        std::string echoed;
    };
    // Each echo reads method|If-Match|body. The PUT strings are given explicit lengths because a
    // plain literal would end at the zero byte: 4 for "PUT|", 5 for the quoted v3 and its bar, 3
    // for the body, 12 in all.
    const std::vector<Case> cases = {
        {"POST", R"({"moves":["ins 0 C"]})", R"(POST|"v3"|{"moves":["ins 0 C"]})"},
        {"PUT", std::string("a\0b", 3), std::string("PUT|\"v3\"|a\0b", 12)},
        {"POST", "", "POST|\"v3\"|"},
        {"DELETE", "", "DELETE|\"v3\"|"},
        {"GET", "", "GET|\"v3\"|"},
    };
    std::vector<std::optional<HttpResult>> results(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        HttpRequest request;
        request.method = cases[i].method;
        request.url = server.url("/echo");
        request.headers = {"If-Match: \"v3\"", "Content-Type: application/json"};
        request.body.assign(cases[i].body.begin(), cases[i].body.end());
        // The index is captured by value because the loop variable has moved on when the answer
        // comes; each callback fills its own slot, so the order of arrival does not matter.
        client->send(request, [&results, i](HttpResult result) { results[i] = std::move(result); });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto allDone = [&] {
        for (auto& one : results)
            if (!one) return false;
        return true;
    };
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
        MainThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(allDone());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(results[i]->code, 201);
        EXPECT_EQ(std::string(results[i]->body.begin(), results[i]->body.end()), cases[i].echoed);
        // Header names match in any case ("etag" finds ETag), the first of two equal names wins,
        // and a missing one reads as an empty string.
        EXPECT_EQ(results[i]->header("etag"), "\"v7\"");
        EXPECT_EQ(results[i]->header("X-Two"), "a");
        EXPECT_EQ(results[i]->header("Missing"), "");
    }
}

TEST_F(CurlHttpTransportTest, WritesAreNotRedirectedAndACutAnswerFails) {
    LogCapture capture;
    std::optional<HttpResult> redirected, cut;
    HttpRequest post;
    post.method = "POST";
    post.url = server.url("/post-to-echo");
    post.body = {'x'};
    client->send(post, [&](HttpResult result) { redirected = std::move(result); });
    HttpRequest read;
    read.url = server.url("/cut");
    client->send(read, [&](HttpResult result) { cut = std::move(result); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!redirected || !cut) && std::chrono::steady_clock::now() < deadline) {
        MainThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(redirected && cut);
    // The redirect itself is the answer: had the POST been repeated at /echo, the code would be
    // 201.
    EXPECT_EQ(redirected->code, 307);
    EXPECT_EQ(redirected->header("Location"), "/echo");
    // A body that stops early makes the whole answer fail, so neither the part received nor the
    // headers are passed on.
    EXPECT_EQ(cut->code, HTTP_FAILED);
    EXPECT_TRUE(cut->body.empty());
    EXPECT_TRUE(cut->headers.empty());
}

} // namespace

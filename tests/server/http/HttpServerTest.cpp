// The server over real loopback sockets, with its own threads and a handler answering from others.
#include "server/http/HttpServer.h"
#include "tests/tools/config-server/RawClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Everything a socket receives until the server closes it or seconds pass.
std::string ReadUntilClosed(int fd, double seconds) {
    // Whatever has arrived is returned in each case: at the server's close, at the deadline and on
    // an error. The caller can't tell these apart, so a test has to compare the text itself.
    std::string in;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // The time left is worked out anew each round, so data that keeps trickling in can't
        // stretch the whole wait past seconds. Less than a full millisecond left counts as none.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return in;
        pollfd polled{fd, POLLIN, 0};
        if (poll(&polled, 1, static_cast<int>(left)) <= 0) return in;
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return in;
        in.append(buffer, static_cast<size_t>(got));
    }
}

// Waits up to seconds for the server to close fd.
bool ClosedWithin(int fd, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (raw::ClosedByServer(fd)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline catches a close that came during the final sleep, and gives
    // a wait of zero seconds one check.
    return raw::ClosedByServer(fd);
}

// Answers on a thread of its own, as the store's workers do: each request's path is echoed
// back after a delay the request names ("/slow" waits), "/throw" throws, "/held" waits until
// Release().
class EchoService {
  public:
    EchoService() : _worker([this] { _Work(); }) {}
    // Both flags are set under the mutex before the wake: _stop lets the worker leave once its
    // queue is empty, and _released ends the wait of requests to "/held".
    ~EchoService() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
            _released = true;
        }
        _wake.notify_all();
        _worker.join();
    }
    // The returned function keeps a pointer to this service, so the service must outlive the
    // server that holds it.
    HttpHandler Handler() {
        return [this](const HttpRequest& request, HttpDone done) {
            // Thrown before anything is queued, so done is never called for this request and the
            // exception goes straight to the server that called the handler.
            if (request.path == "/throw") throw std::runtime_error("broken handler");
            std::lock_guard lock(_mutex);
            _queue.push_back({request, std::move(done)});
            _wake.notify_all();
        };
    }
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _released = true;
        }
        _wake.notify_all();
    }
    // Counts the "/held" requests the worker has taken up so far. The number doesn't go down when
    // they are released.
    size_t Held() {
        std::lock_guard lock(_mutex);
        return _held;
    }

  private:
    void _Work() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stop || !_queue.empty(); });
            // The wait ends with an empty queue only after _stop, so requests queued before the
            // stop are still answered first.
            if (_queue.empty()) return;
            // The pair is moved out into a local one before pop_front destroys the element it came
            // from.
            auto [request, done] = std::move(_queue.front());
            _queue.pop_front();
            if (request.path == "/held") {
                ++_held;
                // Answered from its own thread once released, so that others go on meanwhile.
                std::thread([this, request, done] {
                    std::unique_lock wait(_mutex);
                    _wake.wait(wait, [&] { return _released; });
                    // The mutex is let go before done runs, so the answer's way back through the
                    // server can't hold up the worker or a handler that wants to queue.
                    wait.unlock();
                    done(Echo(request));
                }).detach();
                continue;
            }
            // Unlocked while sleeping and answering, so that the handler can queue more meanwhile,
            // and locked again afterwards because the wait at the top of the loop needs it held.
            // One request is worked on at a time, so a slow one also delays those queued behind
            // it.
            lock.unlock();
            if (request.path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(30));
            done(Echo(request));
            lock.lock();
        }
    }
    static HttpResponse Echo(const HttpRequest& request) {
        HttpResponse response;
        response.contentType = "text/plain";
        response.body = request.method + " " + request.path + " " + request.clientAddress + " " +
                        std::to_string(request.body.size());
        response.note = "echo";
        return response;
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::pair<HttpRequest, HttpDone>> _queue;
    bool _stop = false;
    bool _released = false;
    size_t _held = 0;
    // Declared last because the thread starts in the constructor and uses the mutex, the queue and
    // the flags at once; members are initialised in the order they are declared.
    std::thread _worker;
};

// Runs a server with two threads in front of an EchoService and keeps its log entries. A test
// calls Start first, then Connect, since the port is known only after Listen; TearDown closes the
// sockets and stops the server.
class HttpServerTest : public ::testing::Test {
  protected:
    void Start(HttpServerOptions options = {}) {
        options.threads = 2;
        // A test may bring its own bound. Otherwise "/big" takes up to 262144 bytes and other
        // paths 1024, decided from the request's head alone.
        if (!options.limits.bodyLimit)
            options.limits.bodyLimit = [](const HttpRequest& head) -> size_t {
                return head.path == "/big" ? 262144 : 1024;
            };
        server = std::make_unique<HttpServer>(service.Handler(), options, [this](const HttpLogEntry& entry) {
            std::lock_guard lock(logMutex);
            log.push_back(entry);
        });
        std::string error;
        // Port 0 lets the system pick a free port, which Connect then asks for with Port().
        ASSERT_TRUE(server->Listen("127.0.0.1", 0, error)) << error;
        // Run keeps its thread until Stop. The socket is listening already, so a test can connect
        // before this thread has got going.
        runner = std::thread([this] { server->Run(); });
    }
    // Held requests are released before the stop so that none is left waiting for its answer, and
    // the runner is joined before the server is destroyed, since Run still uses it until then.
    void TearDown() override {
        for (int fd : fds)
            close(fd);
        service.Release();
        if (server) {
            server->Stop();
            runner.join();
        }
    }
    int Connect(const std::string& source = "") {
        int fd = raw::Connect(server->Port(), source);
        // An ASSERT can't be used here because it returns without a value. The descriptor is kept
        // in fds, and TearDown closes it, so tests don't close it themselves.
        EXPECT_GE(fd, 0);
        fds.push_back(fd);
        return fd;
    }
    // Hands out a copy, so a test can walk through it without the mutex while the server may still
    // add entries.
    std::vector<HttpLogEntry> Log() {
        std::lock_guard lock(logMutex);
        return log;
    }

    // Declared before the server and so destroyed after it, because the server's handler points
    // into this service.
    EchoService service;
    std::unique_ptr<HttpServer> server;
    std::thread runner;
    std::vector<int> fds;
    std::mutex logMutex;
    std::vector<HttpLogEntry> log;
};

// The extra text must be whole header lines, each ending in its own line break; the final empty
// line that ends the head is added here.
std::string Get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

TEST_F(HttpServerTest, AnswersPipelinedRequestsInOrderOnOneConnection) {
    Start();
    int fd = Connect();
    // The slow ones are answered later by the handler's thread; the answers keep the order.
    std::string burst;
    const std::vector<std::string> paths = {"/slow", "/a", "/slow", "/b", "/c"};
    for (const std::string& path : paths)
        burst += Get(path);
    ASSERT_TRUE(raw::Send(fd, burst));
    // The same buffer goes into each Read, because one receive may bring the end of one answer
    // together with the start of the next.
    std::string in;
    for (const std::string& path : paths) {
        raw::Answer answer = raw::Read(fd, 5, in);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.body, "GET " + path + " 127.0.0.1 0");
    }
    // Kept alive for the next one.
    ASSERT_TRUE(raw::Send(fd, Get("/d")));
    EXPECT_EQ(raw::Read(fd, 5).body, "GET /d 127.0.0.1 0");
}

TEST_F(HttpServerTest, HeadAnswersCarryNoBodySoTheNextAnswerStaysWhole) {
    Start();
    int fd = Connect();
    // Both requests go out in one piece, and the second asks for a close, which lets
    // ReadUntilClosed end at once and not at its timeout.
    ASSERT_TRUE(raw::Send(fd, "HEAD /x HTTP/1.1\r\nHost: a\r\n\r\n" + Get("/y", "Connection: close\r\n")));
    // This is 18 bytes long. EchoService would make 19 of it if it were given "HEAD" as the
    // method, so the expected length also shows that the handler sees a HEAD request as a GET.
    const std::string body = "GET /x 127.0.0.1 0"; // what GET would have carried
    EXPECT_EQ(
        ReadUntilClosed(fd, 5),
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: keep-alive\r\n\r\n"
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 18\r\nConnection: close\r\n\r\n"
            "GET /y 127.0.0.1 0");
    // The log, unlike the handler, has to keep the method the client really sent.
    bool loggedHead = false;
    for (const HttpLogEntry& entry : Log())
        loggedHead |= entry.method == "HEAD" && entry.target == "/x";
    EXPECT_TRUE(loggedHead);
}

TEST_F(HttpServerTest, TellsAWaitingClientToSendItsBodyOrThatItIsTooLarge) {
    Start();
    int fd = Connect();
    // Only the head is sent. The 4 bytes of the body follow after the interim answer, so a server
    // that waited for them first would run into the poll's timeout.
    ASSERT_TRUE(
        raw::Send(fd, "PUT /big HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n"));
    pollfd polled{fd, POLLIN, 0};
    ASSERT_EQ(poll(&polled, 1, 2000), 1) << "no interim answer";
    char buffer[64];
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(raw::Send(fd, "abcd"));
    EXPECT_EQ(raw::Read(fd, 5).body, "PUT /big 127.0.0.1 4");

    int refused = Connect();
    // 5000 bytes are over the 1024 allowed for this path, so the final answer has to come in place
    // of the 100, without a byte of the body sent.
    ASSERT_TRUE(raw::Send(refused,
                          "PUT /small HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: "
                          "5000\r\n\r\n"));
    raw::Answer answer = raw::Read(refused, 5);
    EXPECT_EQ(answer.status, 413);
    EXPECT_NE(answer.head.find("Connection: close"), std::string::npos);
}

TEST_F(HttpServerTest, TheBodyBoundIsPerRouteAndSavesFit) {
    Start();
    int fd = Connect();
    // Exactly the bound for "/big", so this also checks that a body as large as the bound still
    // passes.
    const std::string save(262144, 's');
    ASSERT_TRUE(raw::Send(fd, "PUT /big HTTP/1.1\r\nHost: a\r\nContent-Length: 262144\r\n\r\n" + save));
    EXPECT_EQ(raw::Read(fd, 5).body, "PUT /big 127.0.0.1 262144");
    // Chunked too.
    ASSERT_TRUE(raw::Send(fd, "POST /small HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "4\r\nabcd\r\n0\r\n\r\n"));
    EXPECT_EQ(raw::Read(fd, 5).body, "POST /small 127.0.0.1 4");
    // 2000 bytes are over this path's 1024. The two requests before it were answered on the same
    // connection; this one ends it.
    ASSERT_TRUE(raw::Send(fd, "PUT /small HTTP/1.1\r\nHost: a\r\nContent-Length: 2000\r\n\r\n" +
                                  std::string(2000, 'x')));
    raw::Answer answer = raw::Read(fd, 5);
    EXPECT_EQ(answer.status, 413);
    EXPECT_TRUE(ClosedWithin(fd, 3));
}

TEST_F(HttpServerTest, RefusesWhatItCannotReadAndSurvivesAThrowingHandler) {
    Start();
    struct Case {
        std::string request;
        int status;
        bool closes;
    };
    // In order: no Host header, no readable request line, a header line over 9000 bytes, a handler
    // that throws, and a target given as a full URL. For the last the handler gets just "/full",
    // without host or query.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", 400, true},
        {"BAD REQUEST\r\n\r\n", 400, true},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(9000, 'x') + "\r\n\r\n", 431, true},
        {Get("/throw"), 500, false},
        {"GET http://127.0.0.1:1/full?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200, false},
    };
    for (const Case& c : cases) {
        int fd = Connect();
        ASSERT_TRUE(raw::Send(fd, c.request));
        raw::Answer answer = raw::Read(fd, 5);
        EXPECT_EQ(answer.status, c.status) << c.request.substr(0, 40);
        if (c.closes) {
            EXPECT_TRUE(ClosedWithin(fd, 3)) << c.request.substr(0, 40);
        } else {
            // A second request on the same connection shows that the first was read exactly to its
            // end and that a thrown exception costs one answer, not the connection.
            ASSERT_TRUE(raw::Send(fd, Get("/after")));
            EXPECT_EQ(raw::Read(fd, 5).status, 200) << c.request.substr(0, 40);
        }
        if (c.status == 200) {
            EXPECT_EQ(answer.body, "GET /full 127.0.0.1 0");
        }
    }
}

TEST_F(HttpServerTest, TakesTheClientFromForwardedForOnlyBehindATrustedProxy) {
    HttpServerOptions options;
    options.trustedProxies = {"127.0.0.2"};
    Start(options);
    int direct = Connect("127.0.0.3");
    if (direct < 0) GTEST_SKIP() << "no loopback source address other than 127.0.0.1 here";
    ASSERT_TRUE(raw::Send(direct, Get("/", "X-Forwarded-For: 198.51.100.1\r\n")));
    EXPECT_EQ(raw::Read(direct, 5).body, "GET / 127.0.0.3 0");
    int proxy = Connect("127.0.0.2");
    ASSERT_TRUE(raw::Send(proxy, Get("/", "X-Forwarded-For: 6.6.6.6, 198.51.100.1\r\n")));
    EXPECT_EQ(raw::Read(proxy, 5).body, "GET / 198.51.100.1 0");
}

TEST_F(HttpServerTest, CutsSilentTricklingAndIdleConnectionsAtTheirDeadlines) {
    HttpServerOptions options;
    options.limits.headSeconds = 0.3;
    options.limits.idleSeconds = 0.5;
    Start(options);
    int silent = Connect();
    int trickling = Connect();
    int idle = Connect();
    // This connection has finished a request, so the idle limit applies to it, while the other two
    // never complete a head.
    ASSERT_TRUE(raw::Send(idle, Get("/")));
    ASSERT_EQ(raw::Read(idle, 5).status, 200);
    const Clock::time_point start = Clock::now();
    const std::string request = Get("/never-finished");
    // Stops before the final line break, so the head stays unfinished. The request has 49 bytes,
    // and 47 of them at 40 ms each would take about 1.9 s, far past the 0.3 s allowed.
    for (size_t i = 0; i < request.size() - 2 && !raw::ClosedByServer(trickling); ++i) {
        // Without MSG_NOSIGNAL, a send to a connection already closed could end the whole test
        // process with SIGPIPE. A failed send needs no handling, as the loop's condition notices
        // the close.
        send(trickling, &request[i], 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const double trickleCut = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(raw::ClosedByServer(trickling));
    // The limit has to run from the start of the head. If each byte renewed it, the client would
    // get through all 47 bytes.
    EXPECT_LT(trickleCut, 0.8) << "a trickling head ran past its deadline";
    EXPECT_TRUE(ClosedWithin(silent, 1));
    EXPECT_TRUE(ClosedWithin(idle, 1));
}

TEST_F(HttpServerTest, MakesRoomByClosingQuietConnectionsElseAnswersBusy) {
    HttpServerOptions options;
    options.limits.maxConnections = 4;
    options.limits.quietSeconds = 0.05;
    Start(options);
    // Four connections holding requests: nothing can be closed, a fifth is told to come back.
    std::vector<int> holding;
    for (int i = 0; i < 4; ++i) {
        holding.push_back(Connect());
        ASSERT_TRUE(raw::Send(holding.back(), Get("/held")));
    }
    // Waits up to a second until the handler has all four requests. A fifth client that came
    // sooner might find a connection with nothing pending, which could be closed for it.
    for (int i = 0; i < 200 && service.Held() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(service.Held(), 4u);
    int late = Connect();
    ASSERT_TRUE(raw::Send(late, Get("/late")));
    raw::Answer busy = raw::Read(late, 5);
    EXPECT_EQ(busy.status, 503);
    EXPECT_NE(busy.head.find("Retry-After: 1"), std::string::npos) << busy.head;
    service.Release();
    for (int fd : holding)
        EXPECT_EQ(raw::Read(fd, 5).body, "GET /held 127.0.0.1 0");

    // Now they are idle: past the quiet time they make room for a new client.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int fresh = Connect();
    ASSERT_TRUE(raw::Send(fresh, Get("/fresh")));
    EXPECT_EQ(raw::Read(fresh, 5).status, 200);
    int closed = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int fd : holding)
        closed += raw::ClosedByServer(fd) ? 1 : 0;
    // Room for one is all the new client needs, so the test doesn't fix how many are closed or
    // which.
    EXPECT_GE(closed, 1);
    EXPECT_LE(server->OpenConnections(), 4u);
}

TEST(HttpServerStop, StopsFromAnotherThreadOrBeforeItRuns) {
    HttpServer early([](const HttpRequest&, HttpDone done) { done(HttpResponse()); }, HttpServerOptions());
    std::string error;
    ASSERT_TRUE(early.Listen("127.0.0.1", 0, error)) << error;
    // The stop comes first here and has to be remembered, or the Run below would never return.
    early.Stop();
    early.Run(); // returns at once

    HttpServer server([](const HttpRequest&, HttpDone done) { done(HttpResponse()); }, HttpServerOptions());
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
    std::thread runner([&] { server.Run(); });
    // This connection stays open after its answer, so the stop happens with a client still
    // connected and has to close it.
    int open = raw::Connect(server.Port());
    ASSERT_GE(open, 0);
    ASSERT_TRUE(raw::Send(open, Get("/")));
    EXPECT_EQ(raw::Read(open, 5).status, 200);
    const Clock::time_point asked = Clock::now();
    server.Stop();
    runner.join();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 1.0);
    EXPECT_TRUE(raw::ClosedByServer(open));
    close(open);

    // A busy port is an error, not a shared one.
    HttpServer second([](const HttpRequest&, HttpDone done) { done(HttpResponse()); }, HttpServerOptions());
    HttpServer holder([](const HttpRequest&, HttpDone done) { done(HttpResponse()); }, HttpServerOptions());
    ASSERT_TRUE(holder.Listen("127.0.0.1", 0, error));
    EXPECT_FALSE(second.Listen("127.0.0.1", holder.Port(), error));
    EXPECT_NE(error.find("already in use"), std::string::npos) << error;
}

} // namespace

namespace {

TEST(HttpServerStop, AnAnswerAfterTheServerEndedIsDroppedSafely) {
    std::mutex mutex;
    std::condition_variable arrived;
    HttpDone late;
    HttpServerOptions options;
    // The one request isn't answered while the server runs, so this bounds how long the stop may
    // wait for it.
    options.limits.stopSeconds = 0.2;
    auto server = std::make_unique<HttpServer>(
        [&](const HttpRequest&, HttpDone done) {
            std::lock_guard lock(mutex);
            // The callback is kept beyond the handler's return, and in the end beyond the server
            // itself.
            late = std::move(done);
            arrived.notify_all();
        },
        options);
    std::string error;
    ASSERT_TRUE(server->Listen("127.0.0.1", 0, error)) << error;
    std::thread runner([&] { server->Run(); });
    int fd = raw::Connect(server->Port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(raw::Send(fd, "GET /slow-store HTTP/1.1\r\nHost: a\r\n\r\n"));
    {
        std::unique_lock lock(mutex);
        // The condition looks at late itself, so a notification sent before the wait began isn't
        // missed. Stopping before the handler ran would leave no callback to call later.
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return bool(late); }));
    }
    // The store is still working when the server stops and goes away.
    server->Stop();
    runner.join();
    EXPECT_TRUE(ClosedWithin(fd, 1));
    server.reset();
    HttpResponse response;
    // The server is already destroyed, so the callback must notice that by itself and not reach
    // into it.
    late(response);
    late(response); // a second answer is ignored too
    late = nullptr;
    close(fd);
}

} // namespace

namespace {

TEST(HttpServerWrite, AClientThatDoesNotTakeItsAnswerIsCutAtTheWriteDeadline) {
    HttpServerOptions options;
    options.limits.writeSeconds = 0.3;
    std::mutex mutex;
    std::vector<HttpLogEntry> log;
    std::atomic<bool> asked{false};
    HttpServer server(
        [&](const HttpRequest&, HttpDone done) {
            asked = true;
            HttpResponse response;
            // 64 << 20 is 67108864 bytes, and the client never reads, so the write has to stall.
            response.body.assign(64 << 20, 'x'); // far more than the sockets' buffers hold
            done(std::move(response));
        },
        options,
        [&](const HttpLogEntry& entry) {
            std::lock_guard lock(mutex);
            log.push_back(entry);
        });
    std::string error;
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
    std::thread runner([&] { server.Run(); });
    // A failed ASSERT returns early, and destroying a thread that is still joinable ends the
    // process. This is declared after runner, so it stops and joins before the thread's own
    // destructor; on the normal path the thread is joined already and only Stop is repeated.
    struct Joined {
        HttpServer& server;
        std::thread& runner;
        ~Joined() {
            server.Stop();
            if (runner.joinable()) runner.join();
        }
    } joined{server, runner};
    int fd = raw::Connect(server.Port());
    ASSERT_GE(fd, 0);
    int small = 4096;
    // A small receive buffer limits how much the system takes in for a client that doesn't read.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(raw::Send(fd, "GET /huge HTTP/1.1\r\nHost: a\r\n\r\n"));
    for (int i = 0; i < 500 && !asked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(asked);
    const Clock::time_point start = Clock::now();
    // The client neither reads nor closes, so the count can only fall to zero when the server cuts
    // the connection. The 5 s only keep a failing test from hanging.
    while (server.OpenConnections() > 0 && Clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double cut = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(cut, 2.0);
    // Stopped and joined before the log is examined, so that Run has finished and the entry for
    // the cut answer is there.
    server.Stop();
    runner.join();
    close(fd);
    std::lock_guard lock(mutex);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].delivered);
    EXPECT_NE(log[0].Line().find("(not delivered: the client did not take it in time)"), std::string::npos)
        << log[0].Line();
}

} // namespace

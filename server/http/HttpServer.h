#pragma once

#include "server/http/HttpMessage.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The bounds a server keeps. Every connection is under a deadline, so slow, silent or half-sent
// clients cost a socket each and hold up nobody else.
struct HttpLimits {
    size_t maxConnections = 1000;
    // Idle or half-sent connections one address may keep open; past it its oldest quiet ones
    // close. Connections holding a complete request are never closed to make room.
    size_t maxQuietPerAddress = 32;
    // A connection counts as quiet (and may be closed for room) once it has sent nothing for this
    // long: a real client's request follows its connection within a round trip.
    double quietSeconds = 0.25;
    double headSeconds = 2;  // from a request's first byte to the end of its head and body
    double idleSeconds = 5;  // a kept-alive connection waiting for its next request
    double writeSeconds = 5; // for the client to take an answer
    size_t maxHeadBytes = 8192;
    size_t maxBodyBytes = 16384; // unless bodyLimit says otherwise for the request
    // The body bound of a request, from its head (the request without its body); unset:
    // maxBodyBytes for every request.
    std::function<size_t(const HttpRequest& head)> bodyLimit;
    int retryAfterSeconds = 1; // what a 503 for want of room tells the client
    double stopSeconds = 2;    // once stopping, for answers under way to go out
};

struct HttpServerOptions {
    HttpLimits limits;
    int threads = 1; // threads serving connections; the handler may answer from any other
    // Peers whose X-Forwarded-For names the client (a proxy in front, such as 127.0.0.1).
    std::vector<std::string> trustedProxies;
};

// One line of the access log, or a notice of the server (kind NOTICE, in `note`).
struct HttpLogEntry {
    enum class Kind { REQUEST, NOTICE };
    Kind kind = Kind::REQUEST;
    std::string client; // the client's address (see HttpRequest::clientAddress)
    std::string method; // as sent ("HEAD" too); "-" when the request could not be read
    std::string target; // as sent
    int status = 0;
    std::string note;
    bool delivered = true;
    std::string failure; // why the answer was not delivered
    double milliseconds = 0;

    // "ADDR METHOD TARGET -> STATUS NOTE", control characters escaped, the target cut at 200 bytes.
    std::string Line() const;
};
// Called from the serving threads, one call at a time.
using HttpLog = std::function<void(const HttpLogEntry&)>;

// HTTP/1.1 over TCP: keep-alive, pipelining (answered in order, one request per connection per
// turn so no client starves the others), chunked bodies, HEAD, `Expect: 100-continue`, and the
// 400, 413, 431 and 503 answers of its own. Requests reach the handler as plain HttpRequest
// values; its answer may come from any thread, and a handler that throws is answered 500. No
// deadline runs while the handler has a request: it must answer (the store answers 503 itself
// when its queue is full).
class HttpServer {
  public:
    HttpServer(HttpHandler handler, HttpServerOptions options, HttpLog log = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds a numeric address (IPv4 or IPv6) or a host name and listens; port 0 takes a free
    // port. A port already in use is an error: the port is never shared with another socket.
    bool Listen(const std::string& address, int port, std::string& error);
    int Port() const;
    // Serves on options.threads threads until Stop() or until the deadline; returns once every
    // connection is closed.
    void Run(std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);
    // Safe from a signal handler and from any thread; before Run, Run returns at once.
    void Stop() noexcept;

    // Connections open now (for tests and the health route).
    size_t OpenConnections() const;

    struct Core; // the implementation's, opaque here

  private:
    std::shared_ptr<Core> _core;
};

#pragma once

#include "tools/config-server/HttpRequestHead.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The server's network side: one thread, one poll loop over the listening socket and every
// connection. A request's head (and the small body some clients send) is read without blocking
// under a deadline before the handler sees it, so slow, idle or half-sent connections cost a
// socket each and hold nothing else: other clients are answered at once. Connections are bounded
// per address and in all; past a bound the oldest waiting connection of the busiest address
// makes room, so a new client is served rather than refused.
class HttpFront {
  public:
    struct Limits {
        size_t maxConnections = 1000;
        size_t maxPerAddress = 32;
        double headSeconds = 2;  // from a request's first byte to its blank line (and body)
        double idleSeconds = 5;  // a kept-alive connection waiting for its next request
        double writeSeconds = 5; // to take an answer
        size_t maxHeadBytes = 8192;
        size_t maxBodyBytes = 65536; // read and dropped: the server only answers GET
    };
    struct Answer {
        int status = 200;
        std::string contentType = "text/plain";
        std::string body;
        std::string note; // what the log line says about it
    };
    using Handler = std::function<Answer(const HttpRequestHead& head)>;
    // One line per request: remote address, method, target, status, note.
    using Logger = std::function<void(const std::string& line)>;
    using Clock = std::chrono::steady_clock;

    HttpFront(Handler handler, Logger logger, Limits limits);
    HttpFront(Handler handler, Logger logger) : HttpFront(std::move(handler), std::move(logger), Limits()) {}
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds a numeric address (IPv4 or IPv6) or a host name and listens; port 0 takes a free
    // port. The port is never shared with another socket: one already in use is an error.
    bool Listen(const std::string& address, int port, std::string& error);
    int Port() const { return _port; }
    // Serves until stopped (Stop, from a signal handler too) or until the deadline.
    void Run(std::optional<Clock::time_point> until);
    static void Stop();

  private:
    struct Connection;
    void _Accept(Clock::time_point now);
    // Closes waiting connections until address may have one more and the total allows it; an
    // empty address: closes the oldest waiting connection. False when no room could be made.
    bool _MakeRoom(const std::string& address);
    void _Read(Connection& connection, Clock::time_point now);
    void _Serve(Connection& connection, Clock::time_point now);
    void _Answer(Connection& connection, const Answer& answer, const std::string& method,
                 const std::string& target, bool close, Clock::time_point now);
    void _Write(Connection& connection, Clock::time_point now);
    void _Close(Connection& connection);

    Handler _handler;
    Logger _logger;
    Limits _limits;
    int _listener = -1;
    int _port = 0;
    uint64_t _nextId = 1;
    std::vector<std::unique_ptr<Connection>> _connections;
    std::map<std::string, size_t> _perAddress;
    size_t _live = 0;
    size_t* _droppedForRoom = nullptr; // the running count of the loop, while it runs
};

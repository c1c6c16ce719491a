/*
 * Serves HTTP over real loopback sockets, with answers supplied by the test. The constructor binds
 * a port and starts _serve(), which passes each accepted connection to a thread running _handle();
 * that reads one request, calls the handler and sends the result. The handler runs on those
 * threads, possibly several at once, so it must guard whatever it shares with the test. `_stop`
 * ends the waiting loops: the destructor sets it and joins the serving thread, which first joins
 * the connection threads. Check ok() before using the port.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing_support {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: a thread per connection, answers by path from a
// handler (which gets the whole request, its Content-Length body included), closes every connection. Stops by
// itself when destroyed.
class LoopbackServer {
  public:
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::string> headers; // extra "Name: value" lines
        int delayMs = 0;                  // before answering (bounded by the stop flag)
        int cutAfter = -1;                // close after this many bytes of the answer; -1: send all
    };
    using Handler = std::function<Response(const std::string& path, const std::string& rawRequest)>;

    explicit LoopbackServer(Handler handler) : _handler(std::move(handler)) {
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, so tests running side by side do not collide;
        // getsockname() below reads back the number.
        address.sin_port = 0;
        int yes = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // On failure `_port` stays 0 and no thread is started, which is what ok() reports.
        if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 16) != 0) {
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { _serve(); });
    }

    ~LoopbackServer() {
        // The order matters: _serve() polls the listener until it sees the flag, so the socket is
        // closed only after the join.
        _stop = true;
        if (_thread.joinable()) _thread.join();
        if (_listener >= 0) ::close(_listener);
    }

    bool ok() const { return _port != 0; }
    int port() const { return _port; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Counts requests that got as far as sending, answers cut short by `cutAfter` included.
    int served() const { return _served; }

    // A port on which nothing listens (bound, then closed).
    static int closedPort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }

  private:
    static size_t contentLength(const std::string& head) {
        std::string lower;
        for (char c : head)
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // The leading line break ties the match to the start of a header line. It and the name are
        // 17 characters together, and strtoul skips the space before the number. Without the
        // header the length is 0.
        size_t at = lower.find("\r\ncontent-length:");
        if (at == std::string::npos) return 0;
        return static_cast<size_t>(std::strtoul(lower.c_str() + at + 17, nullptr, 10));
    }

    void _serve() {
        while (!_stop) {
            pollfd p{_listener, POLLIN, 0};
            // The 50 ms limit bounds how long a stop request can go unnoticed while no client
            // connects.
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // `client` is captured by value because the loop moves on while the thread is still
            // using the socket.
            _connections.emplace_back([this, client] {
                _handle(client);
                ::close(client);
            });
        }
        // Finished threads stay in the list until here. Joining them before _serve() returns keeps
        // the server's members alive for as long as a connection uses them.
        for (std::thread& connection : _connections)
            connection.join();
    }

    void _handle(int client) {
        std::string request;
        char buffer[4096];
        // One deadline covers both the head and the body of the request.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && !_stop &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        size_t headEnd = request.find("\r\n\r\n");
        if (headEnd == std::string::npos) return;
        size_t wanted = contentLength(request.substr(0, headEnd));
        // The 4 is the blank line's "\r\n\r\n". With headEnd at 60 and a Content-Length of 3,
        // reading goes on until 67 bytes are in.
        while (request.size() < headEnd + 4 + wanted && !_stop &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        size_t start = request.find(' ');
        size_t end = request.find(' ', start + 1);
        if (start == std::string::npos || end == std::string::npos) return;
        // The path is the text between the first two spaces: "GET /a?b=1 HTTP/1.1" gives "/a?b=1",
        // query included.
        Response response = _handler(request.substr(start + 1, end - start - 1), request);
        // Sleeping in steps of 10 ms lets a stop cut the delay short. The delay rounds up to whole
        // steps, so 25 waits about 30 ms.
        for (int waited = 0; waited < response.delayMs && !_stop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (_stop) return;
        std::string head = "HTTP/1.1 " + std::to_string(response.status) +
                           " X\r\nContent-Length: " + std::to_string(response.body.size()) +
                           "\r\nConnection: close\r\n";
        for (const std::string& header : response.headers)
            head += header + "\r\n";
        std::string all = head + "\r\n" + response.body;
        // The cut counts from the first byte of the head, and Content-Length still names the full
        // body, so the client sees a connection that closes too early.
        if (response.cutAfter >= 0 && static_cast<size_t>(response.cutAfter) < all.size())
            all.resize(static_cast<size_t>(response.cutAfter));
        size_t sent = 0;
        while (sent < all.size() && !_stop) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that has hung up into an error return instead of a SIGPIPE that would end the test
            // process.
            ssize_t n = ::send(client, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ++_served;
    }

    Handler _handler;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _served{0};
    std::vector<std::thread> _connections; // touched by the serving thread only
    std::thread _thread;
};

} // namespace engine::testing_support

/*
 * Runs a small blocking HTTP/1.1 server on threads: one accepts connections, and each connection
 * gets a thread that reads requests and answers them until the peer or Stop() ends it. The mutex
 * guards the lists of connections and threads, which the acceptor fills and Stop() takes over once
 * the acceptor has ended. The request count and the stop flag are atomic, as several threads use
 * them.
 */
#include "tests/server/e2e/LoopbackUpstream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

LoopbackUpstream::LoopbackUpstream(std::string name) : _name(std::move(name)) {
    // Close-on-exec keeps programs the test starts from inheriting the socket and holding the
    // port.
    _listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is 0, so the system picks a free one and getsockname reads back
    // which.
    if (bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(_listener, 64) != 0 ||
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        std::abort();
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { _Accept(); });
}

LoopbackUpstream::~LoopbackUpstream() {
    Stop();
}

void LoopbackUpstream::Stop() {
    // Only the first call does the work, so the destructor may follow an explicit Stop().
    if (_stopping.exchange(true)) return;
    shutdown(_listener, SHUT_RDWR);
    _acceptor.join();
    close(_listener);
    std::vector<std::thread> servers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (int fd : _connections)
            shutdown(fd, SHUT_RDWR);
        servers.swap(_servers);
    }
    for (std::thread& server : servers)
        server.join();
}

void LoopbackUpstream::_Accept() {
    for (;;) {
        const int fd = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            close(fd);
            return;
        }
        _connections.push_back(fd);
        _servers.emplace_back([this, fd] { _Serve(fd); });
    }
}

void LoopbackUpstream::_Serve(int fd) {
    std::string in;
    char buffer[8192];
    for (;;) {
        size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                close(fd);
                return;
            }
            in.append(buffer, static_cast<size_t>(got));
        }
        const std::string head = in.substr(0, end);
        // The 4 skips the line break before the name and the ": " after it. The last header has no
        // line break behind it in head; find then gives npos, and substr stops at the end. A
        // missing header gives an empty string, which makes Content-Length 0.
        auto field = [&head](const std::string& name) {
            const size_t at = head.find("\r\n" + name + ": ");
            if (at == std::string::npos) return std::string();
            const size_t from = at + name.size() + 4;
            return head.substr(from, head.find("\r\n", from) - from);
        };
        const size_t length = std::strtoul(field("Content-Length").c_str(), nullptr, 10);
        while (in.size() < end + 4 + length) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                close(fd);
                return;
            }
            in.append(buffer, static_cast<size_t>(got));
        }
        const size_t path_start = head.find(' ') + 1;
        const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
        // Bytes past this request stay in the buffer as the start of the next one.
        in.erase(0, end + 4 + length);
        // Counted before the answer is sent, so a client that has its answer finds it in
        // Requests().
        ++_requests;
        const std::string body = "upstream=" + _name + " path=" + path + " body=" + std::to_string(length) +
                                 " xff=" + field("X-Forwarded-For");
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
        // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end
        // the test process.
        if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) {
            close(fd);
            return;
        }
    }
}

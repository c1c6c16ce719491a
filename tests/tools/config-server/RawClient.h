#pragma once

// Plain sockets to the server on 127.0.0.1, for what an HTTP client library will not do: send half
// a request, trickle it, half-close, or come from another loopback source address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace raw {

// A connected socket to 127.0.0.1:port from the loopback address source (any when empty); -1
// when either fails.
inline int Connect(int port, const std::string& source = "") {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (!source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool Send(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t put = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) return false;
        sent += static_cast<size_t>(put);
    }
    return true;
}

// True when the server has closed (or reset) the connection: a read finds its end at once.
inline bool ClosedByServer(int fd) {
    char byte;
    ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

struct Answer {
    int status = 0; // 0: no complete answer in time
    std::string head;
    std::string body;
};

// Reads one answer (its head and Content-Length bytes of body) within seconds. in holds what was
// read past earlier answers on the connection (pipelined ones), and keeps what this one leaves.
inline Answer Read(int fd, double seconds, std::string& in) {
    Answer answer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t headEnd = std::string::npos, length = 0;
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = in.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                answer.head = in.substr(0, headEnd);
                size_t field = answer.head.find("Content-Length: ");
                if (field != std::string::npos) length = std::stoul(answer.head.substr(field + 16));
            }
        }
        if (headEnd != std::string::npos && in.size() >= headEnd + 4 + length) {
            answer.body = in.substr(headEnd + 4, length);
            in.erase(0, headEnd + 4 + length);
            if (answer.head.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::stoi(answer.head.substr(9, 3));
            return answer;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return answer;
        pollfd polled{fd, POLLIN, 0};
        if (poll(&polled, 1, static_cast<int>(left.count())) <= 0) return answer;
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return answer;
        in.append(buffer, static_cast<size_t>(got));
    }
}

// One answer, on a connection with nothing more in flight.
inline Answer Read(int fd, double seconds) {
    std::string in;
    return Read(fd, seconds, in);
}

} // namespace raw

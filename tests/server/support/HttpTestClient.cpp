/*
 * Sends one HTTP/1.1 request at a time over a blocking socket and parses the answer out of a
 * buffer. Send builds the request text and connects if no connection is held; _Exchange writes it
 * and takes head and body from _in, which _Fill tops up from the socket. _in belongs to the
 * current connection: bytes past the end of one answer stay for the next, and Close drops them
 * with the socket. An exchange that fails closes the connection, so its leftovers cannot be taken
 * for a later answer.
 */
#include "tests/server/support/HttpTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string Lower(std::string text) {
    // tolower is defined only for EOF and unsigned char values, so a negative char must not reach
    // it.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    // " text/html" has first 1 and last 9, which keeps 9 characters.
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

} // namespace

std::string HttpTestAnswer::Header(const std::string& name) const {
    // _Exchange stores names in lower case, so any spelling finds them. A missing header and an
    // empty one both give "".
    auto found = headers.find(Lower(name));
    return found == headers.end() ? "" : found->second;
}

HttpTestClient::~HttpTestClient() {
    Close();
}

void HttpTestClient::Close() {
    if (_fd >= 0) close(_fd);
    _fd = -1;
    _in.clear();
}

bool HttpTestClient::_Connect() {
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only the address is fixed here; the port stays 0, so the kernel picks one.
    if (!_source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, _source.c_str(), &local.sin_addr) != 1 ||
            bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            Close();
            return false;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    int on = 1;
    setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

// Reads what has come, waiting up to the timeout; false at the end of the stream or the timeout.
bool HttpTestClient::_Fill() {
    pollfd polled{_fd, POLLIN, 0};
    // The timeout covers one wait for bytes, not the whole answer, so a server that keeps
    // trickling data can take longer in total.
    if (poll(&polled, 1, _timeoutMs) <= 0) return false;
    char buffer[16384];
    const ssize_t got = recv(_fd, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    _in.append(buffer, static_cast<size_t>(got));
    return true;
}

bool HttpTestClient::Send(const std::string& method, const std::string& target,
                          const HttpTestHeaders& headers, const std::string& body, HttpTestAnswer& answer) {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // An empty POST or PUT still states a length of 0, which tells the server not to expect a
    // body.
    if (!body.empty() || method == "POST" || method == "PUT")
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    const bool reused = _fd >= 0;
    if (!reused && !_Connect()) return false;
    Outcome outcome = _Exchange(request, method == "HEAD", answer);
    // Only a connection kept from an earlier request earns a second try; on a fresh one the same
    // outcome is final. _Exchange resets the answer, so nothing carries over from the first try.
    if (outcome == Outcome::NothingRead && reused) {
        Close();
        if (!_Connect()) return false;
        outcome = _Exchange(request, method == "HEAD", answer);
    }
    if (outcome != Outcome::Answered) Close();
    return outcome == Outcome::Answered;
}

HttpTestClient::Outcome HttpTestClient::_Exchange(const std::string& request, bool head,
                                                  HttpTestAnswer& answer) {
    answer = HttpTestAnswer();
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t wrote = ::send(_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        // MSG_NOSIGNAL turns a write to a closed connection into this error instead of a SIGPIPE
        // that would end the test. send may also take just part of the request, hence the loop.
        if (wrote <= 0) return Outcome::NothingRead;
        sent += static_cast<size_t>(wrote);
    }
    size_t end;
    while ((end = _in.find("\r\n\r\n")) == std::string::npos)
        if (!_Fill()) return _in.empty() ? Outcome::NothingRead : Outcome::Failed;
    std::string head_text = _in.substr(0, end);
    _in.erase(0, end + 4);
    size_t line_end = head_text.find("\r\n");
    const std::string status_line = head_text.substr(0, line_end);
    // In "HTTP/1.1 200" the code starts at offset 9 and ends at 12, the shortest line accepted.
    if (status_line.size() < 12 || status_line.compare(0, 5, "HTTP/") != 0) return Outcome::Failed;
    answer.status = std::atoi(status_line.c_str() + 9);
    // line_end is the CRLF before the next header line. For "HTTP/1.1 200 OK", CRLF, "A: b" it is
    // 15, so the line starts at 17 and is stored as "a" with value "b". A repeated name keeps its
    // last value.
    while (line_end != std::string::npos) {
        const size_t next = head_text.find("\r\n", line_end + 2);
        const std::string line = head_text.substr(
            line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            answer.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
        line_end = next;
    }
    const bool closes = Lower(answer.Header("connection")) == "close";
    // These answers have no body even if they state a length, so reading one would only run into
    // the timeout.
    if (head || answer.status == 204 || answer.status == 304 || answer.status / 100 == 1) {
        if (closes) Close();
        return Outcome::Answered;
    }
    if (Lower(answer.Header("transfer-encoding")).find("chunked") != std::string::npos) {
        for (;;) {
            size_t size_end;
            while ((size_end = _in.find("\r\n")) == std::string::npos)
                if (!_Fill()) return Outcome::Failed;
            // strtoul stops at the first character that is not a hex digit. "1a" gives 26 with
            // size_end 2, so the chunk is whole once _in holds 2 + 2 + 26 + 2 = 32 bytes. The size
            // 0 chunk ends the body.
            const size_t size = std::strtoul(_in.c_str(), nullptr, 16);
            while (_in.size() < size_end + 2 + size + 2)
                if (!_Fill()) return Outcome::Failed;
            answer.body += _in.substr(size_end + 2, size);
            _in.erase(0, size_end + 2 + size + 2);
            if (size == 0) break;
        }
    } else if (!answer.Header("content-length").empty()) {
        const size_t length = std::strtoul(answer.Header("content-length").c_str(), nullptr, 10);
        while (_in.size() < length)
            if (!_Fill()) return Outcome::Failed;
        answer.body = _in.substr(0, length);
        _in.erase(0, length);
    } else {
        // With neither chunks nor a length, the body is whatever arrives until _Fill gives up, and
        // the connection cannot serve another request.
        while (_Fill()) {
        }
        answer.body = _in;
        Close();
        return Outcome::Answered;
    }
    if (closes) Close();
    return Outcome::Answered;
}

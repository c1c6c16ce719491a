// The real game against a configuration server that answers with a hostile document: a few dozen
// bytes that unpack to thousands of nested brackets. The game starts, plays and saves as usual.
#include "game_GameRun.h"

#include "engine/core/Inflate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {
namespace {

// The packed form the game expects: a zlib stream, byte i XORed with the low bits of i + 0x5A.
std::string Packed(const std::string& text) {
    // The text is compressed first and masked afterwards, so a reader must undo the XOR before
    // inflating. The key depends only on the byte's position and wraps at 256: byte 0 is XORed
    // with 0x5A, byte 165 with 0xFF and byte 166 with 0x00.
    std::vector<uint8_t> deflated;
    EXPECT_TRUE(engine::deflateBytes(std::vector<uint8_t>(text.begin(), text.end()), deflated));
    std::string body(deflated.begin(), deflated.end());
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(body[i] ^ static_cast<uint8_t>((i + 0x5A) & 0xFF));
    return body;
}

// Answers every request on a local port with one fixed body.
class OneAnswerServer {
  public:
    // If any setup step fails, the constructor returns early with the port still 0 and no thread
    // started, so callers check `port()` before using the server.
    explicit OneAnswerServer(std::string body) : _body(std::move(body)) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // `sin_port` is still 0 here, so bind lets the system pick a free port, and getsockname
        // then reads back which one it was.
        socklen_t length = sizeof(address);
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(_socket, 8) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { _Serve(); });
    }
    // The thread is joined before the socket closes, because `_Serve` keeps polling that
    // descriptor until it sees `_stop`.
    ~OneAnswerServer() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
        if (_socket >= 0) ::close(_socket);
    }
    int port() const { return _port; }
    int answered() const { return _answered; }

  private:
    void _Serve() {
        while (!_stop) {
            pollfd ready{_socket, POLLIN, 0};
            // The 50 ms timeout lets the loop look at `_stop` again even when no client connects.
            if (::poll(&ready, 1, 50) <= 0) continue;
            int client = ::accept(_socket, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[1024];
            // The blank line ends the request's headers; it may arrive split over several reads,
            // so the search covers everything received so far.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                std::to_string(_body.size()) + "\r\nConnection: close\r\n\r\n" + _body;
            // MSG_NOSIGNAL turns a client that has hung up into a failed send instead of a SIGPIPE
            // that would end the test process. Only answers sent whole are counted.
            if (::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(answer.size()))
                ++_answered;
            ::close(client);
        }
    }

    std::string _body;
    int _socket = -1;
    int _port = 0;
    std::thread _thread;
    // Shared between the serving thread and the test's thread, hence atomic.
    std::atomic<bool> _stop{false};
    std::atomic<int> _answered{0};
};

TEST(GameHostileConfigRun, ADeeplyNestedAnswerIsRefusedAndTheGameGoesOn) {
    const std::string data = gameDataDir();
    if (data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    const std::string body = Packed(std::string(5000, '['));
    ASSERT_LT(body.size(), 100u) << "the answer is meant to be tiny";
    OneAnswerServer server(body);
    ASSERT_GT(server.port(), 0);
    TempDir dir;
    writeFile(dir.file("script.txt"), "wait 3\n");
    ProcessResult r =
        runQuarn({"--data", data, "--save-dir", dir.file("save"), "--config-url",
                  "http://127.0.0.1:" + std::to_string(server.port()), "--script", "script.txt"},
                 dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Shows that the game did fetch the document; it may ask more than once.
    EXPECT_GE(server.answered(), 1);
    // The match stops before the depth itself, so the limit can change without breaking the test.
    EXPECT_NE(r.err.find("config: answer is not JSON: nesting deeper than"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("save/qrn.sav"))) << "the run ended without its save";
}

} // namespace
} // namespace e2e

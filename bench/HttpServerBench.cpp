// The game server's HTTP layer under the connections that held up the first configuration server:
// 200 silent, half-sent, idle and trickling connections stay open (reopened as the server cuts
// them) while normal clients come and go. The counters give the normal requests' p50, p99 and
// slowest times and the rate they were served at.
#include "server/http/HttpServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SLOW_CONNECTIONS = 200;
// Spread over loopback source addresses, as many clients are, within the bound per address.
constexpr int SOURCES = 10;
const std::string REQUEST = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// source: a loopback address to connect from (any when empty).
int Connect(int port, const std::string& source = "") {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Reads one whole answer (head and Content-Length bytes) from fd; false if it does not come.
bool ReadAnswer(int fd, std::string& in) {
    for (;;) {
        size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t field = in.find("Content-Length: ");
            size_t length = field < end ? std::stoul(in.substr(field + 16)) : 0;
            if (in.size() >= end + 4 + length) {
                in.erase(0, end + 4 + length);
                return true;
            }
        }
        pollfd polled{fd, POLLIN, 0};
        if (poll(&polled, 1, 5000) <= 0) return false;
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        in.append(buffer, static_cast<size_t>(got));
    }
}

bool Closed(int fd) {
    char byte;
    ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// The server on two threads with a handler that answers at once.
struct Server {
    Server()
        : server(
              [](const HttpRequest&, HttpDone done) {
                  HttpResponse response;
                  response.body = R"({"store":"none"})";
                  done(std::move(response));
              },
              Options()) {
        std::string error;
        if (!server.Listen("127.0.0.1", 0, error)) std::abort();
        runner = std::thread([this] { server.Run(); });
    }
    ~Server() {
        server.Stop();
        runner.join();
    }
    static HttpServerOptions Options() {
        HttpServerOptions options;
        options.threads = 2;
        return options;
    }
    HttpServer server;
    std::thread runner;
};

// Keeps 200 slow connections of four kinds open, reopening what the server closes, and trickles
// a byte to each trickling one every 100 ms.
class SlowCrowd {
  public:
    explicit SlowCrowd(int port) : _port(port), _fds(SLOW_CONNECTIONS, -1) {
        for (int i = 0; i < SLOW_CONNECTIONS; ++i)
            _Open(i);
        _keeper = std::thread([this] {
            for (size_t step = 0; !_stop; ++step) {
                for (int i = 0; i < SLOW_CONNECTIONS; ++i) {
                    if (_fds[i] < 0 || Closed(_fds[i])) {
                        if (_fds[i] >= 0) close(_fds[i]);
                        _Open(i);
                        ++reopened;
                    } else if (i % 4 == 3) {
                        char byte = REQUEST[step % (REQUEST.size() - 4)];
                        send(_fds[i], &byte, 1, MSG_NOSIGNAL);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~SlowCrowd() {
        _stop = true;
        _keeper.join();
        for (int fd : _fds)
            if (fd >= 0) close(fd);
    }
    std::atomic<long> reopened{0};

  private:
    void _Open(int i) {
        int fd = Connect(_port, "127.0.0." + std::to_string(2 + i % SOURCES));
        _fds[i] = fd;
        if (fd < 0) return;
        std::string in;
        switch (i % 4) {
        case 0: // silent
            break;
        case 1: // half a head
            send(fd, REQUEST.data(), 20, MSG_NOSIGNAL);
            break;
        case 2: // idle after an answer, kept alive
            send(fd, REQUEST.data(), REQUEST.size(), MSG_NOSIGNAL);
            ReadAnswer(fd, in);
            break;
        default: // trickling, a byte at a time
            break;
        }
    }

    int _port;
    std::vector<int> _fds;
    std::atomic<bool> _stop{false};
    std::thread _keeper;
};

void Report(benchmark::State& state, std::vector<double> waits, double seconds) {
    if (waits.empty()) return;
    std::sort(waits.begin(), waits.end());
    state.counters["p50_ms"] = waits[waits.size() / 2];
    state.counters["p99_ms"] = waits[waits.size() * 99 / 100];
    state.counters["worst_ms"] = waits.back();
    if (seconds > 0) state.counters["requests_per_s"] = static_cast<double>(waits.size()) / seconds;
}

// A new connection per normal request, as a game sends its calls now and then: spaced by 1 ms
// so that the run spans the slow connections' deadlines and reconnections.
void BM_HttpNewConnectionAmongSlowOnes(benchmark::State& state) {
    Server server;
    SlowCrowd crowd(server.server.Port());
    std::vector<double> waits;
    long failed = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Clock::time_point sent = Clock::now();
        int fd = Connect(server.server.Port());
        std::string in;
        bool ok = fd >= 0 && send(fd, REQUEST.data(), REQUEST.size(), MSG_NOSIGNAL) > 0 && ReadAnswer(fd, in);
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (!ok) ++failed;
        if (fd >= 0) close(fd);
    }
    Report(state, waits, 0);
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["slow_reopened"] = static_cast<double>(crowd.reopened.load());
}
BENCHMARK(BM_HttpNewConnectionAmongSlowOnes)->Iterations(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight clients with kept-alive connections, each sending its next request on the answer: the
// rate the layer serves at, slow connections and all.
void BM_HttpKeptAliveClientsAmongSlowOnes(benchmark::State& state) {
    constexpr int CLIENTS = 8, EACH = 5000;
    Server server;
    SlowCrowd crowd(server.server.Port());
    std::vector<std::vector<double>> waits(CLIENTS);
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        const Clock::time_point start = Clock::now();
        for (int c = 0; c < CLIENTS; ++c) {
            clients.emplace_back([&, c] {
                int fd = Connect(server.server.Port());
                std::string in;
                for (int i = 0; i < EACH && fd >= 0; ++i) {
                    const Clock::time_point sent = Clock::now();
                    if (send(fd, REQUEST.data(), REQUEST.size(), MSG_NOSIGNAL) <= 0 || !ReadAnswer(fd, in))
                        break;
                    waits[c].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                }
                if (fd >= 0) close(fd);
            });
        }
        for (auto& client : clients)
            client.join();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::vector<double> all;
    for (const auto& list : waits)
        all.insert(all.end(), list.begin(), list.end());
    Report(state, all, seconds);
}
BENCHMARK(BM_HttpKeptAliveClientsAmongSlowOnes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

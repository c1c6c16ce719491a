#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tiny HTTP upstream on a loopback port for the proxy's tests: it answers every request with
// its name, the path, the body's size and the X-Forwarded-For it was given, and counts requests.
class LoopbackUpstream {
  public:
    explicit LoopbackUpstream(std::string name);
    ~LoopbackUpstream();
    int Port() const { return _port; }
    int Requests() const { return _requests.load(); }
    // Closes the listening socket and every connection: the upstream is down.
    void Stop();

  private:
    void _Accept();
    void _Serve(int fd);

    std::string _name;
    int _listener = -1;
    int _port = 0;
    std::atomic<int> _requests{0};
    std::atomic<bool> _stopping{false};
    std::thread _acceptor;
    std::mutex _mutex;
    std::vector<int> _connections;
    std::vector<std::thread> _servers;
};

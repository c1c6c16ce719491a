#pragma once

// The built configuration server as a child process on a free loopback port.
#include "tests/kvlib/data/TempDirectory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The server as a child process on a free loopback port. It stops by itself after a minute even
// if the test dies first.
class ServerProcess {
  public:
    explicit ServerProcess(const TempDirectory& dir, const std::string& variants) {
        _out = dir.File("server.out");
        _err = dir.File("server.err");
        _pid = fork();
        if (_pid == 0) {
            int out = open(_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            execl(QUARN_CONFIG_SERVER_PATH, QUARN_CONFIG_SERVER_PATH, "--port", "0", "--variants",
                  variants.c_str(), "--max-seconds", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int port = 0;
            if (std::sscanf(Slurp(_out).c_str(), "listening on 127.0.0.1:%d", &port) == 1) {
                _port = port;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ServerProcess() { Stop(); }
    void Stop() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return _port; }
    std::string Log() const { return Slurp(_err); }
    // The server logs a request just after answering it: waits a little for the line.
    bool LogHas(const std::string& piece) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Log().find(piece) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

  private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _out;
    std::string _err;
};

} // namespace

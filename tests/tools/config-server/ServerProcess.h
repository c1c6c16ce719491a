#pragma once

// A built server program (the configuration server, or the game server with its own arguments)
// as a child process on a free loopback port.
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
#include <vector>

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
    // extra: more options; port: "0" for a free one. The files are named after name.
#ifdef QUARN_CONFIG_SERVER_PATH
    ServerProcess(const TempDirectory& dir, const std::string& variants, std::vector<std::string> extra = {},
                  const std::string& port = "0", const std::string& name = "server")
        : ServerProcess(dir, name, Command{[&] {
                            std::vector<std::string> args = {
                                QUARN_CONFIG_SERVER_PATH, "--port", port, "--variants", variants,
                                "--max-seconds",          "60"};
                            args.insert(args.end(), extra.begin(), extra.end());
                            return args;
                        }()}) {}
#endif
    // Any program: args[0] is its path.
    struct Command {
        std::vector<std::string> args;
        bool saysPort = true; // waits for its "listening on" line
    };
    ServerProcess(const TempDirectory& dir, const std::string& name, Command command) {
        std::vector<std::string> args = std::move(command.args);
        const bool saysPort = command.saysPort;
        _out = dir.File(name + ".out");
        _err = dir.File(name + ".err");
        // A file of an earlier run under the same name must not pass for this one's.
        unlink(_out.c_str());
        unlink(_err.c_str());
        _pid = fork();
        if (_pid == 0) {
            int out = open(_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(saysPort ? 10 : 0);
        while (std::chrono::steady_clock::now() < deadline) {
            int listening = 0;
            if (std::sscanf(Slurp(_out).c_str(), "listening on 127.0.0.1:%d", &listening) == 1) {
                _port = listening;
                break;
            }
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                _pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ServerProcess() {
        Stop();
    }
    // Ends it at once, as a crash would: nothing flushed, nothing closed in order.
    void Kill() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }
    void Stop() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const {
        return _port;
    }
    // The exit status when the program ended before it listened; -1 while it runs.
    int ExitStatus() const {
        return _exitStatus;
    }
    std::string Log() const {
        return Slurp(_err);
    }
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
    int _exitStatus = -1;
    std::string _out;
    std::string _err;
};

} // namespace

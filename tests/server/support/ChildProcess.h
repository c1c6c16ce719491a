#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A service a test starts beside itself: its output goes to a log file, and it dies with the test
// binary even when the binary crashes (so no server outlives a failed run).
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // argv[0] is a path or a name looked up in PATH; false when it cannot be started.
    bool Start(const std::vector<std::string>& argv, const std::string& logPath);
    bool Running();
    // Sends the signal and waits for the exit, up to the timeout (then SIGKILL).
    void Stop(int signal, int timeoutMs = 5000);
    pid_t Pid() const { return _pid; }

  private:
    pid_t _pid = -1;
};

// Waits until a TCP connection to 127.0.0.1:port succeeds, or the process exits, or the timeout.
bool WaitForPort(ChildProcess& process, int port, int timeoutMs);
// A loopback port nobody listens on at the moment of the call.
int FreeLoopbackPort();

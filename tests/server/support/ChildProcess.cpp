/*
 * Forks a program, follows it by pid until it is reaped, and helps tests find loopback TCP ports.
 * _pid carries the state: above zero there is a child not yet reaped, -1 means there is none.
 * Start sets it; Running and Stop clear it once the child has been collected. WaitForPort asks
 * Running before each attempt, so a server that dies while starting ends the wait early.
 */
#include "tests/server/support/ChildProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

ChildProcess::~ChildProcess() {
    if (_pid > 0) Stop(SIGTERM);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& logPath) {
    if (argv.empty() || _pid > 0) return false;
    std::vector<char*> args;
    // Built before the fork, so the child need not allocate before exec. The pointers borrow
    // argv's strings.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Dies with the test; the check after covers a parent that died before prctl.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int null = open("/dev/null", O_RDONLY);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        if (null >= 0) dup2(null, STDIN_FILENO);
        execvp(args[0], args.data());
        // Reached only when exec fails. Start has already returned true in the parent by then, so
        // the failure shows up as Running() turning false.
        _exit(127);
    }
    _pid = pid;
    return true;
}

bool ChildProcess::Running() {
    if (_pid <= 0) return false;
    int status = 0;
    // WNOHANG gives 0 while the child lives and its pid once it has exited, which also reaps it.
    // The pid may then be reused, so it must not be signalled again.
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
        _pid = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop(int signal, int timeoutMs) {
    if (_pid <= 0) return;
    kill(_pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught or ignored, so the wait after it can block.
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _pid = -1;
}

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

bool WaitForPort(ChildProcess& process, int port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!process.Running()) return false;
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(port);
        const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose; getsockname then reads the choice back. The result is 0 if
    // either call fails.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

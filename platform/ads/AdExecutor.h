#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The ad network's "own threads": tasks run after a delay, either on a real worker thread or,
// in manual mode, when a test advances the time (on the test's thread).
class AdExecutor {
  public:
    enum class Mode { MANUAL, THREAD };

    explicit AdExecutor(Mode mode);
    ~AdExecutor();
    AdExecutor(const AdExecutor&) = delete;
    AdExecutor& operator=(const AdExecutor&) = delete;

    void Post(double delaySeconds, std::function<void()> task);
    // Drops every task and ends the worker; later posts are ignored.
    void Stop();
    // Manual mode: lets the time pass and runs every task now due, earliest first.
    void Advance(double seconds);
    // Tasks not yet run.
    size_t Pending() const;
    Mode GetMode() const { return _mode; }

  private:
    struct Task {
        double due;
        uint64_t order;
        std::function<void()> run;
    };
    double _Now() const;
    void _Worker();
    // Takes the earliest task due by now, if any (lock held).
    bool _TakeDue(double now, Task& out);

    Mode _mode;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<Task> _tasks;
    double _manualNow = 0;
    uint64_t _posted = 0;
    bool _stopping = false;
    std::thread _thread;
#ifdef QUARN_NO_THREADS
    static void _OnTimer(void* self);
    std::vector<long> _timers; // browser timeouts, cleared on Stop (clearing a fired one is harmless)
#endif
};

/*
 * Holds tasks with due times and runs each one with the mutex released, so a running task may
 * itself call Post or Pending. Post stamps a task with its due time and a running number, _TakeDue
 * removes the earliest one that is due, and a loop around it runs the result: the worker thread's,
 * Advance's in manual mode, or the browser timer callback's in a build without threads. Stop
 * raises a flag under the same mutex, which ends the worker and makes later posts return at once.
 */
#include "platform/ads/AdExecutor.h"

#include <algorithm>
#include <chrono>

#ifdef QUARN_NO_THREADS
#include <emscripten/eventloop.h>
#endif

AdExecutor::AdExecutor(Mode mode) : _mode(mode) {
#ifndef QUARN_NO_THREADS
    if (_mode == Mode::THREAD) _thread = std::thread([this] { _Worker(); });
#endif
}

AdExecutor::~AdExecutor() {
    Stop();
}

void AdExecutor::Stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _tasks.clear();
    }
    _wake.notify_all();
    // Joining waits for a task already running. The thread is not joinable in manual mode or after
    // an earlier Stop, so a second call, such as the destructor's, does nothing here.
    if (_thread.joinable()) _thread.join();
#ifdef QUARN_NO_THREADS
    for (long timer : _timers)
        emscripten_clear_timeout(timer);
    _timers.clear();
#endif
}

double AdExecutor::_Now() const {
    if (_mode == Mode::MANUAL) return _manualNow;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void AdExecutor::Post(double delaySeconds, std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return;
        // The clock is read under the lock because Advance changes the manual time under it. A
        // negative delay counts as zero: Post(-3) at time 10 is due at 10.
        _tasks.push_back({_Now() + std::max(0.0, delaySeconds), _posted++, std::move(task)});
    }
    _wake.notify_all();
#ifdef QUARN_NO_THREADS
    // No worker in a page without threads: the browser's event loop runs the task when due.
    if (_mode == Mode::THREAD) {
        _timers.push_back(
            emscripten_set_timeout(&AdExecutor::_OnTimer, std::max(0.0, delaySeconds) * 1000, this));
    }
#endif
}

#ifdef QUARN_NO_THREADS
void AdExecutor::_OnTimer(void* self) {
    auto* executor = static_cast<AdExecutor*>(self);
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(executor->_mutex);
            if (executor->_stopping || !executor->_TakeDue(executor->_Now(), task)) return;
        }
        task.run();
    }
}
#endif

bool AdExecutor::_TakeDue(double now, Task& out) {
    auto earliest = std::min_element(_tasks.begin(), _tasks.end(), [](const Task& a, const Task& b) {
        // Tasks due at the same moment run in the order they were posted.
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    if (earliest == _tasks.end() || earliest->due > now) return false;
    out = std::move(*earliest);
    _tasks.erase(earliest);
    return true;
}

void AdExecutor::Advance(double seconds) {
    if (_mode != Mode::MANUAL) return;
    double target;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _manualNow += std::max(0.0, seconds);
        target = _manualNow;
    }
    // Tasks may post more tasks; those due by the target run too.
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The clock already stands at the target here: after Advance(5) from 0, a task posting
            // with delay 0 is served in this pass, while delay 1 is due at 6 and waits.
            if (!_TakeDue(target, task)) return;
        }
        task.run();
    }
}

size_t AdExecutor::Pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _tasks.size();
}

void AdExecutor::_Worker() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        Task task;
        if (_TakeDue(_Now(), task)) {
            lock.unlock();
            task.run();
            lock.lock();
            continue;
        }
        if (_tasks.empty()) {
            _wake.wait(lock);
        } else {
            double next = std::min_element(_tasks.begin(), _tasks.end(), [](const Task& a, const Task& b) {
                              return a.due < b.due;
                          })->due;
            // A Post wakes this wait early, and the loop then looks for the earliest task again,
            // so a new task due sooner is not held up.
            _wake.wait_for(lock, std::chrono::duration<double>(std::max(0.0, next - _Now())));
        }
    }
}

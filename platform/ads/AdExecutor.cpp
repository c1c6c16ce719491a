#include "platform/ads/AdExecutor.h"

#include <algorithm>
#include <chrono>

AdExecutor::AdExecutor(Mode mode) : _mode(mode) {
    if (_mode == Mode::THREAD) _thread = std::thread([this] { _Worker(); });
}

AdExecutor::~AdExecutor() { Stop(); }

void AdExecutor::Stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _tasks.clear();
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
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
        _tasks.push_back({_Now() + std::max(0.0, delaySeconds), _posted++, std::move(task)});
    }
    _wake.notify_all();
}

bool AdExecutor::_TakeDue(double now, Task& out) {
    auto earliest = std::min_element(_tasks.begin(), _tasks.end(), [](const Task& a, const Task& b) {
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
            _wake.wait_for(lock, std::chrono::duration<double>(std::max(0.0, next - _Now())));
        }
    }
}

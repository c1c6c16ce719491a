/*
 * Hands tasks between threads by swapping the queue out under a mutex.
 */
#include "engine/core/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> tasks;
    {
        // The lock ends before the tasks run, so a task may itself call post without deadlock.
        std::lock_guard lock(_mutex);
        tasks.swap(_tasks);
    }
    for (auto& task : tasks) task();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(_mutex);
    return _tasks.size();
}

} // namespace engine

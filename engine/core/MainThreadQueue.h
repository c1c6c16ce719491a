#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work finished on other threads (texture decodes, HTTP answers, SDK callbacks) is posted
// here and run on the main thread once per frame, before the scheduler ticks.
class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    // Safe from any thread.
    void post(std::function<void()> task);
    // Main thread only. Runs the tasks queued before the call; tasks posted meanwhile wait a frame.
    void drain();
    size_t pending() const;

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _tasks;
};

} // namespace engine

#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

// Where a frame's time goes. The main loop, the scheduler and the services mark their stages; a
// listener (the developer tools' profiler) times them. Without one a mark costs one test of a
// pointer, so a player's run pays nothing worth measuring.
class FrameStageListener {
  public:
    virtual ~FrameStageListener() = default;
    // `name` is a text that lives as long as the program (a literal, or a name the caller keeps).
    virtual void stageBegin(const char* name) = 0;
    virtual void stageEnd() = 0;
    // The director finished a frame.
    virtual void frameEnd() = 0;
};

namespace frame_stages {
inline FrameStageListener* listener = nullptr;
// Heap allocations made while counting is on (the program's operator new adds to it).
inline std::atomic<bool> countAllocations{false};
inline std::atomic<uint64_t> allocations{0};
} // namespace frame_stages

inline void setFrameStageListener(FrameStageListener* listener) {
    frame_stages::listener = listener;
}
inline FrameStageListener* getFrameStageListener() {
    return frame_stages::listener;
}

// Marks the enclosing scope as one stage.
class FrameStage {
  public:
    explicit FrameStage(const char* name) : _listener(name ? frame_stages::listener : nullptr) {
        if (_listener) _listener->stageBegin(name);
    }
    ~FrameStage() {
        if (_listener) _listener->stageEnd();
    }
    FrameStage(const FrameStage&) = delete;
    FrameStage& operator=(const FrameStage&) = delete;

  private:
    FrameStageListener* _listener;
};

} // namespace engine

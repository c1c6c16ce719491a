#pragma once

#include "engine/core/FrameStages.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// Times the main loop's stages (see engine/core/FrameStages.h): each stage's own time, without the
// stages marked inside it, and the heap allocations of each frame. Keeps the last seconds for the
// on-screen graph and, when asked, writes every frame to a CSV file: one row per stage a frame ran,
// "frame,stage,microseconds", plus the rows "total" (the whole frame) and "allocations" (a count).
class kvDebugProfiler : public engine::FrameStageListener {
  public:
    static constexpr size_t HISTORY = 180; // three seconds at 60 frames a second

    struct Stage {
        std::string name;
        double seconds = 0; // own time in the last frame
        double average = 0; // own time, averaged over the kept frames
    };
    struct Frame {
        double seconds = 0;
        uint64_t allocations = 0; // without those of the excluded stages
    };

    kvDebugProfiler();
    ~kvDebugProfiler() override;
    kvDebugProfiler(const kvDebugProfiler&) = delete;
    kvDebugProfiler& operator=(const kvDebugProfiler&) = delete;

    // Allocations in stages whose name ends so (the tools' own drawing) are left out of the count.
    void SetExcludedSuffix(const std::string& suffix) { _excludedSuffix = suffix; }

    // Starts timing (and counting allocations); false when the CSV file cannot be opened or is not
    // a regular file.
    bool Start(const std::string& csvFile = {});
    // False when a row of the CSV file, or its close, failed: the file is incomplete.
    bool Stop();
    bool IsWriting() const { return _csv != nullptr; }
    bool IsRunning() const { return _running; }

    void stageBegin(const char* name) override;
    void stageEnd() override;
    void frameEnd() override;

    // Stages in order of their first appearance.
    const std::vector<Stage>& GetStages() const { return _stages; }
    const std::deque<Frame>& GetHistory() const { return _history; }
    uint64_t GetFrames() const { return _frames; }
    double AverageFrameSeconds() const;
    double AverageAllocations() const;

  private:
    size_t _StageIndex(const char* name);
    static double _Now();

    struct Open {
        size_t stage;
        double start;
        double inner; // time of the stages marked inside it
        uint64_t allocations;
    };
    static uint64_t _Allocations();
    void _Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool _running = false;
    std::vector<Stage> _stages;
    std::vector<const char*> _stageKeys;
    std::vector<bool> _excluded;
    std::string _excludedSuffix;
    uint64_t _excludedAllocations = 0;
    std::vector<double> _sums; // own time of each stage over the kept frames
    std::vector<std::deque<double>> _stageHistory;
    std::vector<Open> _open;
    std::deque<Frame> _history;
    double _frameStart = 0;
    uint64_t _allocationsAtStart = 0;
    uint64_t _frames = 0;
    std::FILE* _csv = nullptr;
    bool _csvFailed = false; // a row was lost; later rows are not written
};

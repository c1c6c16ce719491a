#include "kvlib/core/debug/kvDebugProfiler.h"

#include <chrono>
#include <cstring>

kvDebugProfiler::kvDebugProfiler() = default;

kvDebugProfiler::~kvDebugProfiler() {
    Stop();
}

double kvDebugProfiler::_Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool kvDebugProfiler::Start(const std::string& csvFile) {
    if (!csvFile.empty()) {
        _csv = std::fopen(csvFile.c_str(), "w");
        if (!_csv) return false;
        std::fputs("frame,stage,microseconds\n", _csv);
    }
    _running = true;
    engine::frame_stages::countAllocations = true;
    _allocationsAtStart = engine::frame_stages::allocations.load(std::memory_order_relaxed);
    _frameStart = _Now();
    engine::setFrameStageListener(this);
    return true;
}

void kvDebugProfiler::Stop() {
    if (engine::getFrameStageListener() == this) engine::setFrameStageListener(nullptr);
    if (_running) engine::frame_stages::countAllocations = false;
    _running = false;
    _open.clear();
    if (_csv) {
        std::fclose(_csv);
        _csv = nullptr;
    }
}

size_t kvDebugProfiler::_StageIndex(const char* name) {
    // Names are the same pointers frame after frame; a text compare finds a name made again.
    for (size_t i = 0; i < _stageKeys.size(); ++i)
        if (_stageKeys[i] == name) return i;
    for (size_t i = 0; i < _stages.size(); ++i)
        if (_stages[i].name == name) {
            _stageKeys[i] = name;
            return i;
        }
    _stages.push_back({name, 0, 0});
    _stageKeys.push_back(name);
    const std::string text(name);
    _excluded.push_back(
        !_excludedSuffix.empty() && text.size() >= _excludedSuffix.size() &&
        text.compare(text.size() - _excludedSuffix.size(), std::string::npos, _excludedSuffix) == 0);
    _sums.push_back(0);
    _stageHistory.emplace_back();
    return _stages.size() - 1;
}

uint64_t kvDebugProfiler::_Allocations() {
    return engine::frame_stages::allocations.load(std::memory_order_relaxed);
}

void kvDebugProfiler::stageBegin(const char* name) {
    _open.push_back({_StageIndex(name), _Now(), 0, _Allocations()});
}

void kvDebugProfiler::stageEnd() {
    if (_open.empty()) return;
    const Open open = _open.back();
    _open.pop_back();
    const double spent = _Now() - open.start;
    _stages[open.stage].seconds += spent - open.inner;
    if (_excluded[open.stage]) _excludedAllocations += _Allocations() - open.allocations;
    if (!_open.empty()) _open.back().inner += spent;
}

void kvDebugProfiler::frameEnd() {
    const double now = _Now();
    const uint64_t allocations = engine::frame_stages::allocations.load(std::memory_order_relaxed);
    Frame frame{now - _frameStart, allocations - _allocationsAtStart - _excludedAllocations};
    _excludedAllocations = 0;
    ++_frames;

    _history.push_back(frame);
    if (_history.size() > HISTORY) _history.pop_front();
    for (size_t i = 0; i < _stages.size(); ++i) {
        Stage& stage = _stages[i];
        std::deque<double>& kept = _stageHistory[i];
        kept.push_back(stage.seconds);
        _sums[i] += stage.seconds;
        if (kept.size() > HISTORY) {
            _sums[i] -= kept.front();
            kept.pop_front();
        }
        stage.average = _sums[i] / static_cast<double>(kept.size());
        if (_csv && stage.seconds > 0)
            std::fprintf(_csv, "%llu,%s,%.2f\n", static_cast<unsigned long long>(_frames), stage.name.c_str(),
                         stage.seconds * 1e6);
        stage.seconds = 0;
    }
    if (_csv) {
        std::fprintf(_csv, "%llu,total,%.2f\n", static_cast<unsigned long long>(_frames),
                     frame.seconds * 1e6);
        std::fprintf(_csv, "%llu,allocations,%llu\n", static_cast<unsigned long long>(_frames),
                     static_cast<unsigned long long>(frame.allocations));
    }
    // The profiler's own bookkeeping belongs to no frame.
    _allocationsAtStart = _Allocations();
    _frameStart = _Now();
}

double kvDebugProfiler::AverageFrameSeconds() const {
    if (_history.empty()) return 0;
    double sum = 0;
    for (const Frame& f : _history)
        sum += f.seconds;
    return sum / static_cast<double>(_history.size());
}

double kvDebugProfiler::AverageAllocations() const {
    if (_history.empty()) return 0;
    double sum = 0;
    for (const Frame& f : _history)
        sum += static_cast<double>(f.allocations);
    return sum / static_cast<double>(_history.size());
}

/*
 * Measures how long each marked stage of a frame ran by itself and how many heap allocations the
 * frame made. Start installs the object as the engine's stage listener; from then on stageBegin
 * and stageEnd keep a stack of open stages and add to the current frame's figures. frameEnd moves
 * those figures into bounded histories, refreshes the averages, writes the CSV rows and resets for
 * the next frame. Stop detaches the listener and closes the file, and its result reports whether
 * writing failed.
 */
#include "kvlib/core/debug/kvDebugProfiler.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

kvDebugProfiler::kvDebugProfiler() = default;

kvDebugProfiler::~kvDebugProfiler() {
    Stop();
}

double kvDebugProfiler::_Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// Opens a regular file for writing without waiting: a FIFO nobody reads would block the open, and
// a device (/dev/full) takes the rows without keeping them.
std::FILE* OpenCsv(const std::string& path) {
    // There is no O_TRUNC here: old content is cut by the ftruncate below, once fstat has shown a
    // regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::log("kvDebug: cannot open the profile %s: %s", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (!regular || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        engine::log("kvDebug: the profile %s is not a regular file", path.c_str());
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "w");
    // On success the stream owns the descriptor and fclose will close it; on failure it is still
    // ours to close.
    if (!file) ::close(fd);
    return file;
}
} // namespace

bool kvDebugProfiler::Start(const std::string& csvFile) {
    if (!csvFile.empty()) {
        // The file comes first, so a failed open returns before the listener or the allocation
        // counter is touched.
        _csv = OpenCsv(csvFile);
        if (!_csv) return false;
        // Cleared before the header is written, because _Write drops everything while a failure is
        // recorded.
        _csvFailed = false;
        _Write("frame,stage,microseconds\n");
    }
    _running = true;
    engine::frame_stages::countAllocations = true;
    _allocationsAtStart = engine::frame_stages::allocations.load(std::memory_order_relaxed);
    _frameStart = _Now();
    engine::setFrameStageListener(this);
    return true;
}

bool kvDebugProfiler::Stop() {
    // Another listener installed in the meantime is left in place.
    if (engine::getFrameStageListener() == this) engine::setFrameStageListener(nullptr);
    // The destructor comes through here too, so a profiler that is not running must leave the
    // shared counting switch alone.
    if (_running) engine::frame_stages::countAllocations = false;
    _running = false;
    _open.clear();
    if (!_csv) return !_csvFailed;
    // The last rows reach the disk only now: a full disk shows at the close.
    if (std::fclose(_csv) != 0) _csvFailed = true;
    _csv = nullptr;
    return !_csvFailed;
}

void kvDebugProfiler::_Write(const char* format, ...) {
    if (!_csv || _csvFailed) return;
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(_csv, format, args);
    va_end(args);
    // Rows pass through the stdio buffer, so a failed write may surface several rows after the one
    // that was lost.
    if (written < 0 || std::ferror(_csv)) _csvFailed = true;
}

size_t kvDebugProfiler::_StageIndex(const char* name) {
    // Names are the same pointers frame after frame; a text compare finds a name made again.
    for (size_t i = 0; i < _stageKeys.size(); ++i)
        if (_stageKeys[i] == name) return i;
    for (size_t i = 0; i < _stages.size(); ++i)
        if (_stages[i].name == name) {
            // Remember the new pointer, so the next call with it is answered by the first loop
            // without comparing text.
            _stageKeys[i] = name;
            return i;
        }
    // _stages, _stageKeys, _excluded, _sums and _stageHistory share one index, so a new stage must
    // add an entry to each of them.
    _stages.push_back({name, 0, 0});
    _stageKeys.push_back(name);
    const std::string text(name);
    // Settled once, at the stage's first appearance: SetExcludedSuffix has to be called before
    // that to affect it. The length test keeps the subtraction from wrapping around.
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
    // Braced values are evaluated left to right, so the lookup, which may allocate for a new
    // stage, is over before the clock and the counter are read.
    _open.push_back({_StageIndex(name), _Now(), 0, _Allocations()});
}

void kvDebugProfiler::stageEnd() {
    // A stage already open when the listener was installed ends here without a matching begin.
    if (_open.empty()) return;
    const Open open = _open.back();
    _open.pop_back();
    const double spent = _Now() - open.start;
    // Own time is the whole time less that of the direct children. If A takes 10 ms and B inside
    // it 4 ms, B adds 4 to its own stage and 4 to A's inner, and A then gets 10 - 4 = 6.
    _stages[open.stage].seconds += spent - open.inner;
    if (_excluded[open.stage]) _excludedAllocations += _Allocations() - open.allocations;
    if (!_open.empty()) _open.back().inner += spent;
}

void kvDebugProfiler::frameEnd() {
    const double now = _Now();
    const uint64_t allocations = engine::frame_stages::allocations.load(std::memory_order_relaxed);
    // With the counter at 1000 when the frame began and 1250 now, and 50 made in excluded stages,
    // the frame is charged 200.
    Frame frame{now - _frameStart, allocations - _allocationsAtStart - _excludedAllocations};
    _excludedAllocations = 0;
    ++_frames;

    _history.push_back(frame);
    if (_history.size() > HISTORY) _history.pop_front();
    for (size_t i = 0; i < _stages.size(); ++i) {
        Stage& stage = _stages[i];
        std::deque<double>& kept = _stageHistory[i];
        // A stage that did not run adds a zero, so idle frames lower its average. A stage first
        // seen 10 frames ago is divided by 10, not by HISTORY.
        kept.push_back(stage.seconds);
        _sums[i] += stage.seconds;
        if (kept.size() > HISTORY) {
            // Taking the oldest value out of the sum as it leaves the queue spares a walk over the
            // kept frames.
            _sums[i] -= kept.front();
            kept.pop_front();
        }
        stage.average = _sums[i] / static_cast<double>(kept.size());
        if (_csv && stage.seconds > 0)
            _Write("%llu,%s,%.2f\n", static_cast<unsigned long long>(_frames), stage.name.c_str(),
                   stage.seconds * 1e6);
        stage.seconds = 0;
    }
    if (_csv) {
        _Write("%llu,total,%.2f\n", static_cast<unsigned long long>(_frames), frame.seconds * 1e6);
        _Write("%llu,allocations,%llu\n", static_cast<unsigned long long>(_frames),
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

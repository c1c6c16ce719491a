#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The last lines of the engine log, the console, the bridge's "log" messages and the relayed
// analytics calls, for the on-screen log. Lines may arrive from any thread.
class kvDebugLog {
  public:
    enum Kind : int32_t { ENGINE = 0, CONSOLE = 1, BRIDGE = 2, ANALYTICS = 3 };
    struct Line {
        Kind kind = ENGINE;
        std::string text;
    };
    static constexpr size_t MAX_LINES = 200;

    void Add(Kind kind, const std::string& text);
    // A line another source also logged: when the last line says the same, it takes this kind
    // rather than showing twice.
    void Tag(Kind kind, const std::string& text);
    // The last `count` lines, oldest first.
    std::vector<Line> Last(size_t count) const;
    // Every line added so far, also those no longer kept.
    uint64_t GetTotal() const;
    static const char* KindName(Kind kind);

  private:
    mutable std::mutex _mutex;
    std::deque<Line> _lines;
    uint64_t _total = 0;
};

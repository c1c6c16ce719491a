/*
 * Keeps a bounded queue of text lines behind one mutex. Add splits and appends, Tag relabels the
 * newest line or falls back on Add, and Last hands out copies, so a caller reads them without
 * holding the lock.
 */
#include "kvlib/core/debug/kvDebugLog.h"

#include <algorithm>

void kvDebugLog::Add(Kind kind, const std::string& text) {
    std::lock_guard<std::mutex> lock(_mutex);
    // One entry per line of a message that holds several.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Blank pieces of a longer message are not stored: "a", a blank line and "b" leave two
        // entries. An empty message on its own is kept.
        if (end > start || text.empty()) _lines.push_back({kind, text.substr(start, end - start)});
        ++_total;
        start = end + 1;
        if (text.empty()) break;
    }
    while (_lines.size() > MAX_LINES)
        _lines.pop_front();
}

void kvDebugLog::Tag(Kind kind, const std::string& text) {
    {
        // The inner block releases the mutex before Add locks it again; std::mutex is not
        // recursive.
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_lines.empty() && _lines.back().text == text) {
            _lines.back().kind = kind;
            return;
        }
    }
    Add(kind, text);
}

std::vector<kvDebugLog::Line> kvDebugLog::Last(size_t count) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const size_t n = std::min(count, _lines.size());
    return {_lines.end() - static_cast<long>(n), _lines.end()};
}

uint64_t kvDebugLog::GetTotal() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _total;
}

const char* kvDebugLog::KindName(Kind kind) {
    switch (kind) {
    case ENGINE:
        return "log";
    case CONSOLE:
        return "console";
    case BRIDGE:
        return "bridge";
    case ANALYTICS:
        return "analytics";
    }
    return "?";
}

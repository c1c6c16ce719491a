/*
 * Formats messages, escapes control characters and hands each one as a single line to the current
 * sink, or to stderr when none is set. One mutex guards both the sink and the calls to it, so
 * lines from different threads do not mix. LogCapture swaps in a sink that stores lines, which
 * then no longer reach the earlier sink until the capture is destroyed.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
} // namespace

// Backslashes in the text are not doubled, so the result cannot be turned back reliably. Other
// UTF-8 bytes pass through unchanged.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as less than 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[++i]));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void log(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string line;
    // The count excludes the terminator, so 1023 characters fit and 1024 need a second pass. The
    // arguments are restarted for it because the first pass used them up.
    if (n >= static_cast<int>(sizeof buffer)) {
        line.resize(static_cast<size_t>(n) + 1);
        va_start(args, format);
        std::vsnprintf(line.data(), line.size(), format, args);
        va_end(args);
        line.resize(static_cast<size_t>(n));
    } else if (n > 0) {
        line.assign(buffer, static_cast<size_t>(n));
    }
    line = printable(line);
    // The sink runs with this lock held, so it must not call log or setLogSink itself.
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

struct LogCapture::Lines {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : _lines(new Lines) {
    Lines* lines = _lines;
    _previous = setLogSink([lines](const std::string& line) {
        std::lock_guard lock(lines->mutex);
        lines->lines.push_back(line);
    });
}

// setLogSink waits for a sink call in progress, so no call is still using the lines when they are
// deleted.
LogCapture::~LogCapture() {
    setLogSink(std::move(_previous));
    delete _lines;
}

std::string LogCapture::text() const {
    std::lock_guard lock(_lines->mutex);
    std::string all;
    for (const std::string& line : _lines->lines)
        all += line + "\n";
    return all;
}

bool LogCapture::contains(const std::string& piece) const {
    return count(piece) > 0;
}

// Counts matching lines, not occurrences; an empty piece matches every line.
size_t LogCapture::count(const std::string& piece) const {
    std::lock_guard lock(_lines->mutex);
    size_t n = 0;
    for (const std::string& line : _lines->lines)
        if (line.find(piece) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(_lines->mutex);
    _lines->lines.clear();
}

} // namespace engine

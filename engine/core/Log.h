#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style log line to stderr (or to the installed sink). Safe from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces where lines go; an empty sink restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Test helper: collects every line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    bool contains(const std::string& piece) const;
    size_t count(const std::string& piece) const;
    void clear();

private:
    LogSink _previous;
    struct Lines;
    Lines* _lines;
};

} // namespace engine

#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// printf-style log line to stderr (or to the installed sink). Safe from any thread. The line goes
// through `printable`, so a value from outside (the environment, the command line, a file, the
// network) cannot move a terminal's cursor or forge a line of its own.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text with every byte a terminal would act on written as an escape: line feed, carriage
// return and tab as \n, \r, \t, the other C0 controls and DEL as \xNN, and the C1 controls
// (UTF-8 U+0080 to U+009F) as \u00NN. Other bytes, UTF-8 letters included, stay as they are.
std::string printable(std::string_view text);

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

#pragma once

#include <functional>
#include <string>

namespace engine {

// The system clipboard, for a text the player copies. The host that has one (a desktop window, a
// browser page) sets a hook; without one (headless runs, tests) the text is written to
// STAND_IN_FILE in the writable directory, where a test reads it. Safe from any thread.
class Clipboard {
  public:
    static constexpr const char* STAND_IN_FILE = "clipboard.txt";
    using Hook = std::function<bool(const std::string& text)>;

    // True when the text reached the clipboard (or its stand-in).
    static bool setText(const std::string& text);
    // Returns the previous hook; an empty hook brings the stand-in back.
    static Hook setHook(Hook hook);
};

} // namespace engine

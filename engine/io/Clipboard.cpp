/*
 * Sends text to the installed hook or, without one, to a file that each call overwrites.
 */
#include "engine/io/Clipboard.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <fstream>
#include <mutex>

namespace engine {

namespace {
struct ClipboardState {
    std::mutex mutex;
    Clipboard::Hook hook;
};

ClipboardState& state() {
    static ClipboardState s;
    return s;
}
} // namespace

bool Clipboard::setText(const std::string& text) {
    Hook hook;
    {
        // The hook is copied under the lock and called after it, so a hook may call setHook
        // without deadlock.
        std::lock_guard lock(state().mutex);
        hook = state().hook;
    }
    if (hook) return hook(text);
    const std::string path = FileUtils::getInstance()->getWritablePath() + STAND_IN_FILE;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a late write error shows in the check below.
    out.close();
    if (!out) {
        log("Clipboard: could not write %s", path.c_str());
        return false;
    }
    log("Clipboard: %s", text.c_str());
    return true;
}

Clipboard::Hook Clipboard::setHook(Hook hook) {
    std::lock_guard lock(state().mutex);
    Hook previous = std::move(state().hook);
    state().hook = std::move(hook);
    return previous;
}

} // namespace engine

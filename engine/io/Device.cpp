/*
 * Tracks the language, screen density and URL handling that the program takes from its machine.
 * The settings live in a single mutex-guarded State, which the static Device methods read and
 * change. A language query uses the override if one is set; otherwise it takes a locale string
 * from the environment, cuts it down to its language letters and looks them up in LANGUAGES.
 * Opening a URL copies the settings under the lock, then works without it: a hook answers first,
 * then come the URL check, the mode check and finally a child process.
 */
#include "engine/io/Device.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

namespace engine {

namespace {

struct Language {
    const char* id;
    LanguageType type;
};

// Searched by id and by code, with the first match winning. Ids must be lower case, because the
// locale is lower-cased before the comparison. The codes have gaps, so a position in this table is
// not a code.
constexpr Language LANGUAGES[] = {
    {"en", LanguageType::ENGLISH},  {"zh", LanguageType::CHINESE},    {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},  {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},    {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE}, {"pt", LanguageType::PORTUGUESE}, {"no", LanguageType::NORWEGIAN},
    {"pl", LanguageType::POLISH},   {"tr", LanguageType::TURKISH},    {"da", LanguageType::DANISH},
    {"th", LanguageType::THAI},
};

struct State {
    std::mutex mutex;
    std::optional<int> languageOverride;
    Device::URLMode urlMode = Device::URLMode::LOG_ONLY;
    Device::URLHook urlHook;
    std::string opener = "xdg-open";
    int dpi = 0;
};

// Built on first use, which C++ makes safe between threads. This function takes no lock, so
// callers must hold the mutex while they touch the fields.
State& state() {
    static State s;
    return s;
}

// The unsigned char matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and be
// refused as control characters.
bool isRefusedURL(const std::string& url) {
    if (url.empty() || url[0] == '-') return true;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool spawnOpener(const std::string& program, const std::string& url) {
#ifdef __EMSCRIPTEN__
    // A page starts no programs; its host opens links through the URL hook.
    log("Device: no %s in a web page", program.c_str());
    return false;
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener needs no input; its output may go where ours goes.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The spawn call wants writable char pointers, so the strings are copied into locals that stay
    // alive until it has returned.
    std::string arg0 = program;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the log below uses that value and not
    // errno.
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        log("Device: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    // Reap the child whenever it ends, without blocking the caller.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child ends, and giving up then would leave a
        // zombie. The exit status is not looked at.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
#endif
}

} // namespace

// Takes the leading letters, lower-cases them and looks them up: "pt-BR" stops at the dash and
// gives "pt", which is 11. "C" becomes "c", matches no id and falls through to English.
int Device::languageCodeForLocale(std::string_view locale) {
    size_t end = 0;
    while (end < locale.size() && std::isalpha(static_cast<unsigned char>(locale[end])))
        ++end;
    std::string language;
    for (size_t i = 0; i < end; ++i)
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[i])));
    // Bokmål and Nynorsk are both Norwegian for us.
    if (language == "nb" || language == "nn") language = "no";
    for (const Language& entry : LANGUAGES)
        if (language == entry.id) return static_cast<int>(entry.type);
    return static_cast<int>(LanguageType::ENGLISH);
}

int Device::languageCodeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageCodeForLocale(value);
    }
    return static_cast<int>(LanguageType::ENGLISH);
}

int Device::getLanguageCode() {
    {
        // The lock covers just the override; the environment is read after it is released.
        std::lock_guard lock(state().mutex);
        if (state().languageOverride) return *state().languageOverride;
    }
    return languageCodeFromEnvironment();
}

void Device::setLanguageOverride(int code) {
    std::lock_guard lock(state().mutex);
    state().languageOverride = code;
}

bool Device::hasLanguageOverride() {
    std::lock_guard lock(state().mutex);
    return state().languageOverride.has_value();
}

void Device::clearLanguageOverride() {
    std::lock_guard lock(state().mutex);
    state().languageOverride.reset();
}

const char* Device::languageIdForCode(int code) {
    for (const Language& entry : LANGUAGES)
        if (static_cast<int>(entry.type) == code) return entry.id;
    return "en";
}

bool Device::openURL(const std::string& url) {
    URLHook hook;
    URLMode mode;
    std::string opener;
    {
        // Copies are taken so that the hook runs unlocked. The mutex is not recursive, so a hook
        // calling back into Device would otherwise deadlock.
        std::lock_guard lock(state().mutex);
        hook = state().urlHook;
        mode = state().urlMode;
        opener = state().opener;
    }
    // The hook comes before the refusal check and the mode, so it also sees URLs that the opener
    // path would turn down.
    if (hook) return hook(url);
    if (isRefusedURL(url)) {
        log("Device: refusing to open URL \"%s\"", url.c_str());
        return false;
    }
    if (mode == URLMode::LOG_ONLY) {
        log("Device: open URL %s (not opened: log-only mode)", url.c_str());
        return true;
    }
    log("Device: open URL %s", url.c_str());
    return spawnOpener(opener, url);
}

void Device::setURLMode(URLMode mode) {
    std::lock_guard lock(state().mutex);
    state().urlMode = mode;
}

Device::URLMode Device::getURLMode() {
    std::lock_guard lock(state().mutex);
    return state().urlMode;
}

// Handing back the old hook lets a caller install one for a while and then restore what was there.
Device::URLHook Device::setURLHook(URLHook hook) {
    std::lock_guard lock(state().mutex);
    URLHook previous = std::move(state().urlHook);
    state().urlHook = std::move(hook);
    return previous;
}

void Device::setURLOpener(const std::string& program) {
    std::lock_guard lock(state().mutex);
    state().opener = program.empty() ? "xdg-open" : program;
}

int Device::getDPI() {
    std::lock_guard lock(state().mutex);
    return state().dpi;
}

void Device::setDPI(int dpi) {
    std::lock_guard lock(state().mutex);
    state().dpi = dpi;
}

void Device::reset() {
    std::lock_guard lock(state().mutex);
    state().languageOverride.reset();
    state().urlMode = URLMode::LOG_ONLY;
    state().urlHook = {};
    state().opener = "xdg-open";
    state().dpi = 0;
}

} // namespace engine

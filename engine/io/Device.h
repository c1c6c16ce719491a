#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Language codes, as the localisation table and the save files number them. Codes not listed here
// (and languages we do not recognise) count as English.
enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    PORTUGUESE = 11,
    NORWEGIAN = 13,
    POLISH = 14,
    TURKISH = 15,
    DANISH = 20,
    THAI = 21,
};

// What the program knows of the machine it runs on: language, URL opening, screen density.
// Safe from any thread.
class Device {
  public:
    // The override when one is set (e.g. from --lang), else the locale environment.
    static int getLanguageCode();
    static void setLanguageOverride(int code);
    static void clearLanguageOverride();
    static bool hasLanguageOverride();
    // From LC_ALL, then LC_MESSAGES, then LANG (the first that is set and not empty).
    static int languageCodeFromEnvironment();
    // "fr_FR.UTF-8", "pt-BR", "nb" ...; "C", "POSIX", empty and unknown give English.
    static int languageCodeForLocale(std::string_view locale);
    // Two-letter id of a code ("en" for codes outside the table).
    static const char* languageIdForCode(int code);

    enum class URLMode {
        OPEN,     // start the desktop's opener
        LOG_ONLY, // only log the URL (headless runs, CI) -- the default
    };
    using URLHook = std::function<bool(const std::string& url)>;

    // Logs the URL, then (in OPEN mode) starts the opener with the URL as its one argument, with no
    // shell in between. True when the opener started (or the hook said so). Empty URLs, URLs with
    // control characters and URLs that would read as an option ("-...") are refused.
    static bool openURL(const std::string& url);
    static void setURLMode(URLMode mode);
    static URLMode getURLMode();
    // While set, the hook receives every URL in place of the opener, and its answer is returned.
    // Returns the previous hook.
    static URLHook setURLHook(URLHook hook);
    // The program started in OPEN mode, found through PATH when it has no "/". Default "xdg-open".
    static void setURLOpener(const std::string& program);

    // Dots per inch of the screen; 0 (the default) means unknown.
    static int getDPI();
    static void setDPI(int dpi);

    // Defaults again: no language override, LOG_ONLY, no hook, xdg-open, DPI 0.
    static void reset();
};

} // namespace engine

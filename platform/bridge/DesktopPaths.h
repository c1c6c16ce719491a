#pragma once

#include <string>

namespace platform {

// Where the desktop platform side keeps things, and what it reports about the program.
struct DesktopPaths {
    // $XDG_CACHE_HOME/quarn/ when that variable holds an absolute path, else ~/.cache/quarn/, else
    // a "cache/" folder of the save directory. Ends with "/"; created when missing.
    static std::string cacheDir(const std::string& saveDir);
    // The first line of the data file "version" when there is one, else the project's version.
    static std::string versionName();
    // The project's version, as the build knows it.
    static const char* projectVersion();
};

} // namespace platform

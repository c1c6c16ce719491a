/*
 * Works out the cache folder from the environment and the version name from a data file, each with
 * a fallback, so both give an answer on a bare system.
 */
#include "platform/bridge/DesktopPaths.h"

#include "engine/io/FileUtils.h"

#include <cstdlib>

#ifndef QUARN_PROJECT_VERSION
#define QUARN_PROJECT_VERSION "0"
#endif

namespace platform {

namespace {

std::string withSlash(std::string dir) {
    // An empty path stays empty, because adding a slash would turn it into the root folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

} // namespace

std::string DesktopPaths::cacheDir(const std::string& saveDir) {
    std::string dir;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // A relative or empty value is passed over: "/tmp/c" gives "/tmp/c/quarn/", while "tmp/c"
    // moves on to HOME.
    if (xdg && xdg[0] == '/') {
        dir = withSlash(xdg) + "quarn/";
    } else if (home && home[0] == '/') {
        dir = withSlash(home) + ".cache/quarn/";
    } else {
        dir = withSlash(saveDir) + "cache/";
    }
    engine::FileUtils::getInstance()->createDirectory(dir);
    return dir;
}

std::string DesktopPaths::versionName() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    bool notify = files->isNotifyMissingFile();
    // A build without the data file is normal here: no missing-file line.
    files->setNotifyMissingFile(false);
    std::string text = files->isFileExist("version") ? files->getStringFromFile("version") : std::string();
    files->setNotifyMissingFile(notify);
    // Without a line break the whole text is kept. "1.2 \r\n" becomes "1.2", and a blank first
    // line counts as no version.
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text.empty() ? projectVersion() : text;
}

const char* DesktopPaths::projectVersion() {
    return QUARN_PROJECT_VERSION;
}

} // namespace platform

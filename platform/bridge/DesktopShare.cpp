/*
 * Saves each share as a numbered text file, with the picture copied beside it under the same
 * number. The text file is what marks a number as taken, and the result's paths are filled in only
 * for files that were written, so an empty text path means the share failed.
 */
#include "platform/bridge/DesktopShare.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// Beyond this many shares the oldest numbers are not searched for a gap; the last one is reused.
constexpr int MAX_SHARES = 9999;

} // namespace

DesktopShare::DesktopShare(std::string saveDir) : _saveDir(std::move(saveDir)) {}

DesktopShare::Result DesktopShare::share(const std::string& text, const std::string& imagePath) {
    Result result;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string dir = folder();
    if (!files->createDirectory(dir)) {
        engine::log("share: cannot create %s", dir.c_str());
        return result;
    }
    std::string base;
    for (int n = 1; n <= MAX_SHARES; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "share_%04d", n);
        base = dir + name;
        std::error_code ec;
        // The first free number is taken, so a deleted share_0002.txt is filled before higher
        // numbers. If the check itself fails, exists returns false and that number is used.
        if (!std::filesystem::exists(base + ".txt", ec)) break;
    }
    if (!files->writeStringToFile(text, base + ".txt")) {
        engine::log("share: cannot write %s.txt", base.c_str());
        return result;
    }
    result.textPath = base + ".txt";
    if (!imagePath.empty()) {
        // The extension keeps its dot, so "pic.png" becomes "share_0001_image.png". A picture left
        // over from a deleted share is overwritten.
        std::string target = base + "_image" + std::filesystem::path(imagePath).extension().string();
        std::error_code ec;
        std::filesystem::copy_file(imagePath, target, std::filesystem::copy_options::overwrite_existing, ec);
        // A failed copy does not undo the share: the text stays and only the image path is empty.
        if (ec) {
            engine::log("share: the picture %s could not be copied (%s)", imagePath.c_str(),
                        ec.message().c_str());
        } else {
            result.imagePath = target;
        }
    }
    if (result.imagePath.empty()) {
        engine::log("shared: text in %s", result.textPath.c_str());
    } else {
        engine::log("shared: text in %s, picture in %s", result.textPath.c_str(), result.imagePath.c_str());
    }
    return result;
}

} // namespace platform

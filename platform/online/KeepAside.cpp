/*
 * Moves a file to the first free name of up to 1000, giving up if that rename fails.
 */
#include "platform/online/KeepAside.h"

#include <filesystem>
#include <system_error>

std::string KeepFileAside(const std::string& path, const std::string& suffix) {
    const std::string base = path + suffix;
    for (int i = 0; i < 1000; ++i) {
        const std::string target = i == 0 ? base : base + "-" + std::to_string(i);
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as taken.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
        std::filesystem::rename(path, target, ec);
        return ec ? std::string() : target;
    }
    return std::string();
}

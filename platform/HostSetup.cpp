/*
 * Turns the host options into engine settings before the application starts. File setup fixes the
 * resource root and the writable path in FileUtils, then routes the texture cache's lookups and
 * reads through that same object. Language setup leaves the engine's own choice alone unless an
 * option names one.
 */
#include "platform/HostSetup.h"

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

bool setUpHostFiles(const HostOptions& options) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!options.dataDir.empty()) files->setResourceRoot(absolutePath(options.dataDir));
    // Missing data is only logged and the start goes on.
    if (!files->isDirectoryExist(files->getResourceRoot()))
        engine::log("quarn: no data directory at %s", files->getResourceRoot().c_str());

    std::string saveDir = options.saveDir.empty() ? engine::FileUtils::defaultWritablePath("quarn")
                                                  : absolutePath(options.saveDir);
    if (!files->createDirectory(saveDir)) {
        std::fprintf(stderr, "quarn: cannot create the save directory %s\n",
                     engine::printable(saveDir).c_str());
        // Only a directory the user asked for stops the start; if the default one fails, its path
        // is still set below.
        if (!options.saveDir.empty()) return false;
    }
    files->setWritablePath(saveDir);

    // Textures (and the sheets and fonts read with them) go through the same search paths.
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    textures.setPathResolver(
        [](const std::string& path) { return engine::FileUtils::getInstance()->fullPathForFilename(path); });
    textures.setFileReader([](const std::string& fullPath) {
        return engine::FileUtils::getInstance()->getDataFromFile(fullPath);
    });
    return true;
}

void setUpHostLanguage(const HostOptions& options) {
    if (options.language.empty()) return;
    int code = engine::Device::languageCodeForLocale(options.language);
    // English for a locale that does not begin with "en" is taken as the fallback: "en_GB" passes
    // quietly, while an unknown name is logged and still set to English.
    if (code == static_cast<int>(engine::LanguageType::ENGLISH) && options.language.rfind("en", 0) != 0)
        engine::log("quarn: unknown language \"%s\", using English", options.language.c_str());
    engine::Device::setLanguageOverride(code);
}

} // namespace platform

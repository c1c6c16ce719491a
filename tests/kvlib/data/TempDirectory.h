#pragma once

#include "engine/io/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh directory that is also the writable path while it lives; FileUtils goes back to its
// defaults afterwards.
class TempDirectory {
  public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-data-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        _path = made ? std::string(made) + "/" : std::string();
        engine::FileUtils::getInstance()->setWritablePath(_path);
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
        engine::FileUtils::reset();
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // Absolute, ends with "/".
    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return _path + name; }

  private:
    std::string _path;
};

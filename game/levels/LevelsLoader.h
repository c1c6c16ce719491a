#pragma once

#include "kvlib/core/kvContent.h"

#include <cstdint>
#include <string>

// The start-up content item that fills PackDefs::Packs from the packed levels file. It appends
// without clearing, so it runs once per process. A missing, unreadable or malformed file leaves
// no packs; loading goes on, the file and the reason go to the log and a notice says so on screen.
class LevelsLoader : public kvContent {
  public:
    static constexpr const char* DEFAULT_PATH = "levels/levels.json.kvz";
    // Hundreds of levels pack into a few kilobytes.
    static constexpr int64_t MAX_FILE_SIZE = int64_t{4} << 20;

    explicit LevelsLoader(const std::string& path = DEFAULT_PATH);

    void Load() override;

    const std::string& GetPath() const { return _path; }

  private:
    std::string _path;
};

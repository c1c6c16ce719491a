#pragma once

#include "kvlib/core/kvContent.h"

#include <string>

// The start-up content item that fills PackDefs::Packs from the packed levels file. It appends
// without clearing, so it runs once per process. A missing, unreadable or malformed file leaves
// no packs; loading goes on as if it had worked.
class LevelsLoader : public kvContent {
  public:
    static constexpr const char* DEFAULT_PATH = "levels/levels.json.kvz";

    explicit LevelsLoader(const std::string& path = DEFAULT_PATH);

    void Load() override;

    const std::string& GetPath() const { return _path; }

  private:
    std::string _path;
};

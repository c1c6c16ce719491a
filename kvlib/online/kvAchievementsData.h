#pragma once

#include "kvlib/core/kvContent.h"
#include "kvlib/online/kvAchievement.h"

#include <string>
#include <vector>

// The game's achievement list, read from a packed JSON file: an array of objects with "id" and
// "gp_id" texts, an optional "steps" count (incremental achievements) and optional "params" texts.
// Entries without both ids are skipped; an unreadable file leaves the list empty.
class kvAchievementsData : public kvContent {
  public:
    static constexpr const char* FILE_NAME = "achievements.json.kvz";
    // A packed list of a few dozen entries weighs a few kilobytes.
    static constexpr int64_t MAX_FILE_SIZE = int64_t{1} << 20;

    explicit kvAchievementsData(std::string path = FILE_NAME);

    void Load() override;

    std::vector<kvAchievement>& GetAchievements() { return _achievements; }
    // Parses the file's JSON text; false (and an empty list) when it is not an array.
    bool Parse(const std::string& text);

  private:
    std::string _path;
    std::vector<kvAchievement> _achievements;
};

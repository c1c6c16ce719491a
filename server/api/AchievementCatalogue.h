#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// The game's achievements file as the server checks reports against it: each id with its number
// of steps (-1 for one without steps). The packed file of the game's data and its JSON source
// both read.
class AchievementCatalogue {
  public:
    static constexpr int32_t STANDARD = -1;

    static std::optional<AchievementCatalogue> Load(const std::string& path, std::string& error);
    static std::optional<AchievementCatalogue> Parse(const std::string& text, std::string& error);

    // The steps of a known id (STANDARD for one without steps); nullopt for an unknown id.
    std::optional<int32_t> Steps(const std::string& id) const;
    size_t Size() const { return _steps.size(); }

  private:
    std::map<std::string, int32_t> _steps;
};

#pragma once

#include "kvlib/core/kvManager.h"

#include <string>
#include <vector>

namespace engine {
class Sprite;
}

// One of the maker's other games, by its short identifier.
class kvMoreGame {
  public:
    explicit kvMoreGame(std::string id) : _id(std::move(id)) {}

    const std::string& GetId() const { return _id; }
    // The frame "ad_" + id + ".png", with the current language's variant centred on it when the
    // sheets hold one. Autoreleased; an empty sprite (logged) when the frame is missing.
    engine::Sprite* CreateSprite() const;
    // The game's name in the current language ("og_" + id).
    std::string Localized() const;

  private:
    std::string _id;
};

// The cross-promotion list: the maker's games other than this one, filled at install.
class kvMoreGames : public kvManager {
  public:
    // The maker's games, in their fixed order; this game's own entry is dropped at install.
    static const std::vector<std::string> GAME_IDS;
    static constexpr const char* EVENT_LAUNCH = "othergamead";
    static constexpr const char* PARAM_INFO = "info";

    static kvMoreGames* Get() { return _instance; }

    // ids: the list to fill at install (the maker's list by default).
    explicit kvMoreGames(std::vector<std::string> ids = GAME_IDS);
    ~kvMoreGames() override;
    kvMoreGames(const kvMoreGames&) = delete;
    kvMoreGames& operator=(const kvMoreGames&) = delete;

    void Install() override;

    // The first entry with that id, or null.
    const kvMoreGame* GetGame(const std::string& id) const;
    // An entry picked by the global random generator; null when the list is empty (nothing to
    // promote, so no cross-promotion is shown).
    const kvMoreGame* GetRandomGame() const;
    // Reports the launch and opens the game's share link; false for an id not in the list.
    bool LaunchGame(const std::string& id) const;

    const std::vector<kvMoreGame>& GetGames() const { return _games; }
    bool IsEmpty() const { return _games.empty(); }

  private:
    static kvMoreGames* _instance;

    std::vector<std::string> _ids;
    std::vector<kvMoreGame> _games;
};

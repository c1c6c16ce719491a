#pragma once

#include "tools/config-server/AssignmentTurn.h"
#include "tools/config-server/Variants.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The variants file as the request threads see it: reread whenever its modification time or size
// changes, the last good version kept while an edit is broken, and the assignment turn shared by
// every request, which goes on across rereads and, kept in turnPath, across restarts.
class VariantStore {
  public:
    // turnPath: where the assignment turn is kept; empty: in memory only.
    explicit VariantStore(std::string path, std::string turnPath = "");
    // The default place of the turn: beside the variants file.
    static std::string DefaultTurnPath(const std::string& variantsPath) { return variantsPath + ".turn"; }

    // Rereads the file when it changed; false while no good version has been read yet.
    bool Refresh();

    struct Choice {
        int32_t id = 0;
        Variants::Params params;
        bool assigned = false; // a new player got the next id of the turn
    };
    // Where a new player's place in the turn comes from: a count that only goes up, shared by
    // every process that hands out variants (the game server's counter in its database).
    using TurnSource = std::function<uint64_t()>;

    // The variant for a player who says requested (0: none yet). None when no variant is known.
    // Without a turn source the turn is this object's own (kept in turnPath).
    std::optional<Choice> Choose(int32_t requested, const TurnSource& takeTurn = nullptr);

  private:
    void _RefreshLocked();

    std::string _path;
    std::mutex _mutex;
    Variants _variants;
    bool _loaded = false;
    std::filesystem::file_time_type _mtime{};
    std::uintmax_t _size = 0;
    bool _seen = false;
    AssignmentTurn _turn;
};

#pragma once

#include "tools/config-server/Variants.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// The variants file as the request threads see it: reread whenever its modification time or size
// changes, the last good version kept while an edit is broken. The assignment turn is not kept
// here: it is a counter of the game server's store, so that it goes on across rereads and restarts
// and any number of processes share it.
class VariantStore {
  public:
    // The store's counter of variants handed out.
    static constexpr const char* TURN_COUNTER = "variant_turn";

    explicit VariantStore(std::string path);

    // Rereads the file when it changed; false while no good version has been read yet.
    bool Refresh();

    struct Choice {
        int32_t id = 0;
        Variants::Params params;
        bool assigned = false; // a new player got the next id of the turn
    };
    // Where a new player's place in the turn comes from: a count that only goes up, shared by
    // every process that hands out variants (TURN_COUNTER in the store). Called only for a new
    // player, without the lock held (it may wait on a database).
    using TurnSource = std::function<uint64_t()>;

    // The variant for a player who says requested (0: none yet). None when no variant is known.
    std::optional<Choice> Choose(int32_t requested, const TurnSource& takeTurn);

  private:
    void _RefreshLocked();

    std::string _path;
    std::mutex _mutex;
    Variants _variants;
    bool _loaded = false;
    std::filesystem::file_time_type _mtime{};
    std::uintmax_t _size = 0;
    bool _seen = false;
};

#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Mutation.h"

#include <cstddef>
#include <optional>
#include <vector>

// The moves of the level so far, each with the strand it changed, so that any number of them can
// be taken back down to the level's start.
class MoveHistory {
  public:
    struct Entry {
        DNA before;
        Mutation mutation = Mutation::INS;
    };

    void Push(const DNA& before, Mutation mutation) { _entries.push_back({before, mutation}); }
    // The last move, removed; nothing when the level is at its start.
    std::optional<Entry> Pop();
    void Clear() { _entries.clear(); }
    bool Empty() const { return _entries.empty(); }
    size_t Size() const { return _entries.size(); }

  private:
    std::vector<Entry> _entries;
};

#pragma once

#include <cstdint>
#include <string>

// How many new players have been handed a variant so far, kept in a small file (a decimal count
// and a line end) so that the turn goes on where it stopped after a reread of the variants file or
// a restart: restarting it at the first variant would hand that one to more players than the others.
// The file is replaced whole (written beside, then renamed), so a kill never leaves half a count.
class AssignmentTurn {
  public:
    // An empty path keeps the count in memory only.
    explicit AssignmentTurn(std::string path);

    uint64_t Count() const { return _count; }
    // The count before this player, then one more, saved.
    uint64_t Take();

  private:
    bool _Save();

    std::string _path;
    uint64_t _count = 0;
    bool _saveFailed = false;
};

#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One player's score on a leaderboard.
struct BoardEntry {
    std::string player;
    uint64_t score = 0;

    bool operator==(const BoardEntry&) const = default;
};

// What a board holds: its players, and the lines that no reader understood, kept as they were so
// that a rewrite loses none of them (a newer game's lines, a file edited by hand).
struct StoredBoard {
    std::vector<BoardEntry> entries;
    std::vector<std::string> kept;
    // Something is stored under the board's name that could be neither read nor moved aside: a
    // submit must not write over it.
    bool untouchable = false;
};

// A row of a ranked leaderboard: ties share a rank (1, 2, 2, 4).
struct BoardRow {
    int32_t rank = 0;
    BoardEntry entry;
};

// Where the desktop account keeps the leaderboards: each player's best score per board, whichever
// account sent it, so several accounts of one machine rank against each other. Safe from any
// thread.
class BoardStore {
  public:
    virtual ~BoardStore() = default;

    // An account's name; a board line with a longer one is no player's.
    static constexpr size_t MAX_PLAYER_BYTES = 64;

    // Keeps the player's best: the lower score when `lowerIsBetter`, else the higher. False when
    // the board id or the player is not one the store can keep (ids as slot names; players
    // without tab or line break, not empty, at most MAX_PLAYER_BYTES), or the write failed.
    bool Submit(const std::string& board, const std::string& player, uint64_t score, bool lowerIsBetter);
    // Best first; equal scores in the order of the players' names.
    std::vector<BoardRow> Ranked(const std::string& board, bool lowerIsBetter) const;

    static bool IsValidPlayer(std::string_view player);
    static std::vector<BoardRow> Rank(std::vector<BoardEntry> entries, bool lowerIsBetter);

  protected:
    virtual StoredBoard _Read(const std::string& board) const = 0;
    virtual bool _Write(const std::string& board, const StoredBoard& stored) = 0;

  private:
    mutable std::mutex _mutex;
};

class MemoryBoardStore : public BoardStore {
  protected:
    StoredBoard _Read(const std::string& board) const override;
    bool _Write(const std::string& board, const StoredBoard& stored) override;

  private:
    std::map<std::string, StoredBoard> _boards;
};

// One file "<board>.board" per board in a directory, a line "score<TAB>player" per player (a line
// may end with CR LF); lines that do not read are skipped (the rest of the board still counts) and
// written back after the players, as they were. Processes that take turns
// share it: each submit reads the file again and replaces it whole. A file past MAX_FILE_SIZE or
// MAX_LINES is no board this game wrote: it is renamed to "<board>.board.damaged" (a number added
// when that exists) and the board starts empty.
class FileBoardStore : public BoardStore {
  public:
    static constexpr const char* EXTENSION = ".board";
    static constexpr const char* DAMAGED_SUFFIX = ".damaged";
    // Far beyond the players of one machine's save directory.
    static constexpr size_t MAX_LINES = 100000;
    static constexpr int64_t MAX_FILE_SIZE = int64_t{4} << 20;

    // An absolute directory; created when missing.
    explicit FileBoardStore(std::string directory);

    std::string PathOf(const std::string& board) const;
    static std::string Encode(const std::vector<BoardEntry>& entries,
                              const std::vector<std::string>& kept = {});
    // A board file's text; nullopt when it has more than MAX_LINES lines.
    static std::optional<StoredBoard> Read(std::string_view text);
    // The same, empty when refused.
    static std::vector<BoardEntry> Decode(std::string_view text);

  protected:
    StoredBoard _Read(const std::string& board) const override;
    bool _Write(const std::string& board, const StoredBoard& stored) override;

  private:
    std::string _directory;
};

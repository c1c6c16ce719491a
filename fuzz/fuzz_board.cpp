// Leaderboard files of the desktop account: the reader of a board's lines, then writing what it
// read and reading that again, then ranking the players.
#include "platform/online/BoardStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<StoredBoard> board = FileBoardStore::Read(text);
    if (!board) return 0;
    if (board->entries.size() + board->kept.size() > FileBoardStore::MAX_LINES) std::abort();
    for (const BoardEntry& entry : board->entries)
        if (!BoardStore::IsValidPlayer(entry.player)) std::abort();
    // A rewrite loses nothing: the same players in the same order, the same kept lines.
    const std::string written = FileBoardStore::Encode(board->entries, board->kept);
    const std::optional<StoredBoard> again = FileBoardStore::Read(written);
    if (!again || again->entries != board->entries || again->kept != board->kept) std::abort();
    for (bool lowerIsBetter : {false, true}) {
        const std::vector<BoardRow> rows = BoardStore::Rank(board->entries, lowerIsBetter);
        if (rows.size() != board->entries.size()) std::abort();
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i].rank < rows[i - 1].rank || rows[i].rank > static_cast<int32_t>(i + 1)) std::abort();
    }
    return 0;
}

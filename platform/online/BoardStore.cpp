/*
 * Keeps the best score of each player per board and ranks the players. Submit and Ranked check the
 * names, hold the mutex and work on a whole StoredBoard, which the derived class loads and saves
 * through _Read and _Write, either in a map or in one text file per board. A submit is a read, a
 * change and a full rewrite, so lines that did not parse have to travel along in the StoredBoard
 * to survive it.
 */
#include "platform/online/BoardStore.h"

#include "platform/online/KeepAside.h"
#include "platform/online/SnapshotStore.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <unordered_set>

// Tab and line breaks separate the fields and lines of a board file. Submit and the file reader
// share this check, so a name that was accepted for writing is also accepted when it is read back.
bool BoardStore::IsValidPlayer(std::string_view player) {
    return !player.empty() && player.size() <= MAX_PLAYER_BYTES &&
           player.find_first_of("\t\r\n") == std::string_view::npos;
}

bool BoardStore::Submit(const std::string& board, const std::string& player, uint64_t score,
                        bool lowerIsBetter) {
    if (!SnapshotStore::IsValidName(board) || !IsValidPlayer(player)) return false;
    // Held from the read to the write; otherwise two threads could read the same board and the
    // later write would drop the earlier score.
    std::lock_guard<std::mutex> lock(_mutex);
    StoredBoard stored = _Read(board);
    if (stored.untouchable) return false;
    std::vector<BoardEntry>& entries = stored.entries;
    auto mine =
        std::find_if(entries.begin(), entries.end(), [&](const BoardEntry& e) { return e.player == player; });
    if (mine == entries.end()) {
        entries.push_back({player, score});
    } else {
        const bool better = lowerIsBetter ? score < mine->score : score > mine->score;
        // A score that is equal or worse counts as success, and nothing is written.
        if (!better) return true;
        mine->score = score;
    }
    return _Write(board, stored);
}

std::vector<BoardRow> BoardStore::Ranked(const std::string& board, bool lowerIsBetter) const {
    if (!SnapshotStore::IsValidName(board)) return {};
    std::lock_guard<std::mutex> lock(_mutex);
    return Rank(_Read(board).entries, lowerIsBetter);
}

// Names break ties, so the order does not depend on how the entries were stored.
std::vector<BoardRow> BoardStore::Rank(std::vector<BoardEntry> entries, bool lowerIsBetter) {
    std::sort(entries.begin(), entries.end(), [lowerIsBetter](const BoardEntry& a, const BoardEntry& b) {
        if (a.score != b.score) return lowerIsBetter ? a.score < b.score : a.score > b.score;
        return a.player < b.player;
    });
    std::vector<BoardRow> rows;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A tie copies the rank of the row before it, and any other row takes its position plus
        // one: scores 50, 50, 50, 40 rank 1, 1, 1, 4.
        const bool tie = i > 0 && entries[i].score == entries[i - 1].score;
        rows.push_back({tie ? rows.back().rank : static_cast<int32_t>(i + 1), entries[i]});
    }
    return rows;
}

StoredBoard MemoryBoardStore::_Read(const std::string& board) const {
    auto found = _boards.find(board);
    return found == _boards.end() ? StoredBoard{} : found->second;
}

bool MemoryBoardStore::_Write(const std::string& board, const StoredBoard& stored) {
    _boards[board] = stored;
    return true;
}

FileBoardStore::FileBoardStore(std::string directory) : _directory(std::move(directory)) {
    // PathOf appends the file name directly, so the slash has to be there.
    if (!_directory.empty() && _directory.back() != '/') _directory += '/';
    engine::FileUtils::getInstance()->createDirectory(_directory);
}

std::string FileBoardStore::PathOf(const std::string& board) const {
    return _directory + board + EXTENSION;
}

std::string FileBoardStore::Encode(const std::vector<BoardEntry>& entries,
                                   const std::vector<std::string>& kept) {
    std::string text;
    for (const BoardEntry& entry : entries)
        text += std::to_string(entry.score) + "\t" + entry.player + "\n";
    for (const std::string& line : kept)
        text += line + "\n";
    return text;
}

std::optional<StoredBoard> FileBoardStore::Read(std::string_view text) {
    StoredBoard board;
    // Views into `text`: a player written twice (a file edited by hand) keeps the first line.
    std::unordered_set<std::string_view> players;
    size_t lines = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        // For a last line without a line break this is one past the size, which ends the loop.
        start = end + 1;
        // Blank lines count as well; a text of exactly MAX_LINES lines is still read.
        if (++lines > MAX_LINES) return std::nullopt;
        std::string_view line = raw;
        // A board copied through an editor that writes CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // Without a tab the whole line becomes the number and the player stays empty, which sends
        // the line to `kept`.
        const size_t tab = std::min(line.find('\t'), line.size());
        const std::string_view number = line.substr(0, tab);
        const std::string_view player = tab < line.size() ? line.substr(tab + 1) : std::string_view();
        uint64_t score = 0;
        const std::from_chars_result parsed =
            std::from_chars(number.data(), number.data() + number.size(), score);
        // from_chars stops at the first character that is no digit and still reports success, so
        // "12a" would pass as 12 without the digit check. Its error code catches numbers too large
        // for 64 bits.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos ||
            parsed.ec != std::errc() || !IsValidPlayer(player)) {
            // The raw line, with its CR if it had one, so that Encode writes it back unchanged.
            board.kept.emplace_back(raw);
            continue;
        }
        // The repeated line goes into neither list, so the next write leaves it out.
        if (!players.insert(player).second) continue;
        board.entries.push_back({std::string(player), score});
    }
    return board;
}

std::vector<BoardEntry> FileBoardStore::Decode(std::string_view text) {
    std::optional<StoredBoard> stored = Read(text);
    return stored ? std::move(stored->entries) : std::vector<BoardEntry>{};
}

StoredBoard FileBoardStore::_Read(const std::string& board) const {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = PathOf(board);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return {};
    StoredBoard untouchable;
    untouchable.untouchable = true;
    if (!std::filesystem::is_regular_file(path, error)) {
        engine::log("desktop game services: the board %s is no file", board.c_str());
        return untouchable;
    }
    const int64_t size = files->getFileSize(path);
    // A file over the limit is not loaded at all; it goes straight to being moved aside, as does
    // one that Read refuses for its number of lines.
    if (size <= MAX_FILE_SIZE) {
        const std::string text = files->getStringFromFile(path, MAX_FILE_SIZE);
        // No text from a file that has a size means the read failed. Returned as an empty board,
        // it would let the next submit replace the file. A file of size 0 is simply a board
        // without players.
        if (text.empty() && size > 0) {
            engine::log("desktop game services: the board %s cannot be read", board.c_str());
            return untouchable;
        }
        if (std::optional<StoredBoard> stored = Read(text)) return std::move(*stored);
    }
    const std::string aside = KeepFileAside(path, DAMAGED_SUFFIX);
    if (aside.empty()) {
        engine::log("desktop game services: the board %s is too large and cannot be moved aside",
                    board.c_str());
        return untouchable;
    }
    engine::log("desktop game services: the board %s is too large; kept as %s", board.c_str(), aside.c_str());
    // The old file has been renamed, so the board's name is free for a new one.
    return {};
}

bool FileBoardStore::_Write(const std::string& board, const StoredBoard& stored) {
    const std::string text = Encode(stored.entries, stored.kept);
    const bool written = engine::FileUtils::getInstance()->writeDataDurably(
        std::vector<uint8_t>(text.begin(), text.end()), PathOf(board));
    if (!written) engine::log("desktop game services: could not write the board %s", board.c_str());
    return written;
}

#include "platform/online/BoardStore.h"

#include "platform/online/KeepAside.h"
#include "platform/online/SnapshotStore.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <unordered_set>

bool BoardStore::IsValidPlayer(std::string_view player) {
    return !player.empty() && player.find_first_of("\t\r\n") == std::string_view::npos;
}

bool BoardStore::Submit(const std::string& board, const std::string& player, uint64_t score,
                        bool lowerIsBetter) {
    if (!SnapshotStore::IsValidName(board) || !IsValidPlayer(player)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<BoardEntry> entries = _Read(board);
    auto mine =
        std::find_if(entries.begin(), entries.end(), [&](const BoardEntry& e) { return e.player == player; });
    if (mine == entries.end()) {
        entries.push_back({player, score});
    } else {
        const bool better = lowerIsBetter ? score < mine->score : score > mine->score;
        if (!better) return true;
        mine->score = score;
    }
    return _Write(board, entries);
}

std::vector<BoardRow> BoardStore::Ranked(const std::string& board, bool lowerIsBetter) const {
    if (!SnapshotStore::IsValidName(board)) return {};
    std::lock_guard<std::mutex> lock(_mutex);
    return Rank(_Read(board), lowerIsBetter);
}

std::vector<BoardRow> BoardStore::Rank(std::vector<BoardEntry> entries, bool lowerIsBetter) {
    std::sort(entries.begin(), entries.end(), [lowerIsBetter](const BoardEntry& a, const BoardEntry& b) {
        if (a.score != b.score) return lowerIsBetter ? a.score < b.score : a.score > b.score;
        return a.player < b.player;
    });
    std::vector<BoardRow> rows;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool tie = i > 0 && entries[i].score == entries[i - 1].score;
        rows.push_back({tie ? rows.back().rank : static_cast<int32_t>(i + 1), entries[i]});
    }
    return rows;
}

std::vector<BoardEntry> MemoryBoardStore::_Read(const std::string& board) const {
    auto found = _boards.find(board);
    return found == _boards.end() ? std::vector<BoardEntry>{} : found->second;
}

bool MemoryBoardStore::_Write(const std::string& board, const std::vector<BoardEntry>& entries) {
    _boards[board] = entries;
    return true;
}

FileBoardStore::FileBoardStore(std::string directory) : _directory(std::move(directory)) {
    if (!_directory.empty() && _directory.back() != '/') _directory += '/';
    engine::FileUtils::getInstance()->createDirectory(_directory);
}

std::string FileBoardStore::PathOf(const std::string& board) const {
    return _directory + board + EXTENSION;
}

std::string FileBoardStore::Encode(const std::vector<BoardEntry>& entries) {
    std::string text;
    for (const BoardEntry& entry : entries)
        text += std::to_string(entry.score) + "\t" + entry.player + "\n";
    return text;
}

std::optional<std::vector<BoardEntry>> FileBoardStore::Read(std::string_view text) {
    std::vector<BoardEntry> entries;
    // Views into `text`: a player written twice (a file edited by hand) keeps the first line.
    std::unordered_set<std::string_view> players;
    size_t lines = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (++lines > MAX_LINES) return std::nullopt;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) continue;
        const std::string_view number = line.substr(0, tab), player = line.substr(tab + 1);
        if (number.find_first_not_of("0123456789") != std::string_view::npos || !IsValidPlayer(player))
            continue;
        uint64_t score = 0;
        const std::from_chars_result parsed =
            std::from_chars(number.data(), number.data() + number.size(), score);
        if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) continue;
        if (!players.insert(player).second) continue;
        entries.push_back({std::string(player), score});
    }
    return entries;
}

std::vector<BoardEntry> FileBoardStore::Decode(std::string_view text) {
    std::optional<std::vector<BoardEntry>> entries = Read(text);
    return entries ? std::move(*entries) : std::vector<BoardEntry>{};
}

std::vector<BoardEntry> FileBoardStore::_Read(const std::string& board) const {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = PathOf(board);
    std::error_code error;
    if (!files->isFileExist(path) || !std::filesystem::is_regular_file(path, error)) return {};
    std::optional<std::vector<BoardEntry>> entries;
    if (files->getFileSize(path) <= MAX_FILE_SIZE)
        entries = Read(files->getStringFromFile(path, MAX_FILE_SIZE));
    if (entries) return std::move(*entries);
    const std::string aside = KeepFileAside(path, DAMAGED_SUFFIX);
    if (aside.empty()) {
        engine::log("desktop game services: the board %s is too large and cannot be moved aside",
                    board.c_str());
    } else {
        engine::log("desktop game services: the board %s is too large; kept as %s", board.c_str(),
                    aside.c_str());
    }
    return {};
}

bool FileBoardStore::_Write(const std::string& board, const std::vector<BoardEntry>& entries) {
    const std::string text = Encode(entries);
    const bool written = engine::FileUtils::getInstance()->writeDataDurably(
        std::vector<uint8_t>(text.begin(), text.end()), PathOf(board));
    if (!written) engine::log("desktop game services: could not write the board %s", board.c_str());
    return written;
}

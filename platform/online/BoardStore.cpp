#include "platform/online/BoardStore.h"

#include "platform/online/SnapshotStore.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

bool BoardStore::IsValidPlayer(const std::string& player) {
    return !player.empty() && player.find_first_of("\t\r\n") == std::string::npos;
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

std::vector<BoardEntry> FileBoardStore::Decode(const std::string& text) {
    std::vector<BoardEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        const std::string number = line.substr(0, tab), player = line.substr(tab + 1);
        if (number.find_first_not_of("0123456789") != std::string::npos || !IsValidPlayer(player)) continue;
        errno = 0;
        const unsigned long long score = std::strtoull(number.c_str(), nullptr, 10);
        if (errno == ERANGE) continue;
        // A player written twice (a file edited by hand) keeps the first line.
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const BoardEntry& e) { return e.player == player; }))
            continue;
        entries.push_back({player, static_cast<uint64_t>(score)});
    }
    return entries;
}

std::vector<BoardEntry> FileBoardStore::_Read(const std::string& board) const {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = PathOf(board);
    if (!files->isFileExist(path)) return {};
    const std::vector<uint8_t> bytes = files->getDataFromFile(path);
    return Decode(std::string(bytes.begin(), bytes.end()));
}

bool FileBoardStore::_Write(const std::string& board, const std::vector<BoardEntry>& entries) {
    const std::string text = Encode(entries);
    const bool written = engine::FileUtils::getInstance()->writeDataDurably(
        std::vector<uint8_t>(text.begin(), text.end()), PathOf(board));
    if (!written) engine::log("desktop game services: could not write the board %s", board.c_str());
    return written;
}

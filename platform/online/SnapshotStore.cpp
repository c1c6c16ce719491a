/*
 * Keeps cloud save slots by name, either in a map in memory or as files in a directory. Both
 * stores refuse bad names in Put and hold their own mutex for the whole of a lookup or a write. On
 * the file side, Put encodes a slot and hands it to the durable writer, and Lookup decodes it
 * again. A lookup can also change the disk, since an entry that does not decode is moved aside
 * under the same lock.
 */
#include "platform/online/SnapshotStore.h"

#include "platform/online/KeepAside.h"

#include "kvlib/json/kvJsonReader.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

// The ranges are spelled out in ASCII, so the locale plays no part. Neither '.' nor '/' passes,
// which keeps a name to one path component inside the directory. Length is 1 to 100.
bool SnapshotStore::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

SnapshotStore::Found MemorySnapshotStore::Lookup(const std::string& name, StoredSnapshot& out) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _slots.find(name);
    // `out` is left untouched when the slot is missing. A bad name also ends here, as Put lets
    // none into the map.
    if (found == _slots.end()) return Found::MISSING;
    out = found->second;
    return Found::YES;
}

bool MemorySnapshotStore::Put(const std::string& name, const StoredSnapshot& snapshot) {
    if (!IsValidName(name)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    _slots[name] = snapshot;
    return true;
}

FileSnapshotStore::FileSnapshotStore(std::string directory) : _directory(std::move(directory)) {
    // PathOf joins by plain concatenation, so the separator has to be there already: "saves"
    // becomes "saves/", and slot "a" then lies at "saves/a.snapshot".
    if (!_directory.empty() && _directory.back() != '/') _directory += '/';
    engine::FileUtils::getInstance()->createDirectory(_directory);
}

std::string FileSnapshotStore::PathOf(const std::string& name) const {
    return _directory + name + EXTENSION;
}

std::vector<uint8_t> FileSnapshotStore::Encode(const StoredSnapshot& snapshot) {
    Json::Value header(Json::objectValue);
    header["played_time_ms"] = Json::Int64(snapshot.playedTimeMs);
    header["description"] = snapshot.description;
    header["progress_value"] = Json::Int64(snapshot.progressValue);
    header["modified_ms"] = Json::Int64(snapshot.lastModifiedMs);
    // The byte count lets Decode notice a body that was cut short or has grown.
    header["size"] = Json::UInt64(snapshot.bytes.size());
    Json::StreamWriterBuilder writer;
    // Without indentation the header is written on one line, and JSON escapes a line break inside
    // the description. The first raw newline in the file is therefore the end of the header.
    writer["indentation"] = "";
    std::string text = Json::writeString(writer, header) + "\n";
    std::vector<uint8_t> file(text.begin(), text.end());
    file.insert(file.end(), snapshot.bytes.begin(), snapshot.bytes.end());
    return file;
}

// Fills `out` after every check has passed, so a failed decode leaves the caller's slot as it was.
bool FileSnapshotStore::Decode(const std::vector<uint8_t>& file, StoredSnapshot& out) {
    auto newline = std::find(file.begin(), file.end(), uint8_t('\n'));
    if (newline == file.end()) return false;
    std::string text(file.begin(), newline);
    Json::Value header;
    if (!kvJsonReader::Parse(text, header) || !header.isObject()) return false;
    // A member absent from the header reads as null, which fails the type tests below.
    const Json::Value& played = header["played_time_ms"];
    const Json::Value& description = header["description"];
    const Json::Value& progress = header["progress_value"];
    const Json::Value& modified = header["modified_ms"];
    const Json::Value& size = header["size"];
    if (!played.isInt64() || !description.isString() || !progress.isInt64() || !modified.isInt64() ||
        !size.isUInt64())
        return false;
    // What follows the newline: in a file of 120 bytes with the newline at index 99, the body is
    // 120 - 99 - 1 = 20 bytes.
    size_t bodySize = static_cast<size_t>(file.end() - newline - 1);
    if (size.asUInt64() != bodySize) return false;
    out.playedTimeMs = played.asInt64();
    out.description = description.asString();
    out.progressValue = progress.asInt64();
    out.lastModifiedMs = modified.asInt64();
    out.bytes.assign(newline + 1, file.end());
    return true;
}

SnapshotStore::Found FileSnapshotStore::Lookup(const std::string& name, StoredSnapshot& out) const {
    if (!IsValidName(name)) return Found::MISSING;
    std::lock_guard<std::mutex> lock(_mutex);
    std::string path = PathOf(name);
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link counts as something stored
    // and goes on to be moved aside.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return Found::MISSING;
    StoredSnapshot slot;
    // A directory or other special entry under the slot's name is not read at all and takes the
    // damaged path.
    if (std::filesystem::is_regular_file(path, ec) &&
        Decode(engine::FileUtils::getInstance()->getDataFromFile(path), slot)) {
        out = std::move(slot);
        return Found::YES;
    }
    // The lock is still held, so a Put through this store cannot slip in between the failed read
    // and the move.
    std::string aside = KeepFileAside(path, DAMAGED_SUFFIX);
    if (aside.empty()) {
        engine::log("cloud slot %s does not read back and cannot be moved aside", path.c_str());
    } else {
        engine::log("cloud slot %s does not read back; kept as %s", path.c_str(), aside.c_str());
    }
    return Found::DAMAGED;
}

bool FileSnapshotStore::Put(const std::string& name, const StoredSnapshot& snapshot) {
    if (!IsValidName(name)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    return engine::FileUtils::getInstance()->writeDataDurably(Encode(snapshot), PathOf(name));
}

#include "platform/online/SnapshotStore.h"

#include "engine/io/FileUtils.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <sstream>

bool SnapshotStore::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

bool MemorySnapshotStore::Find(const std::string& name, StoredSnapshot& out) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _slots.find(name);
    if (found == _slots.end()) return false;
    out = found->second;
    return true;
}

bool MemorySnapshotStore::Put(const std::string& name, const StoredSnapshot& snapshot) {
    if (!IsValidName(name)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    _slots[name] = snapshot;
    return true;
}

FileSnapshotStore::FileSnapshotStore(std::string directory) : _directory(std::move(directory)) {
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
    header["size"] = Json::UInt64(snapshot.bytes.size());
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    std::string text = Json::writeString(writer, header) + "\n";
    std::vector<uint8_t> file(text.begin(), text.end());
    file.insert(file.end(), snapshot.bytes.begin(), snapshot.bytes.end());
    return file;
}

bool FileSnapshotStore::Decode(const std::vector<uint8_t>& file, StoredSnapshot& out) {
    auto newline = std::find(file.begin(), file.end(), uint8_t('\n'));
    if (newline == file.end()) return false;
    std::string text(file.begin(), newline);
    Json::Value header;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &header, &errors)) return false;
    } catch (const std::exception&) {
        return false;
    }
    if (!header.isObject()) return false;
    const Json::Value& played = header["played_time_ms"];
    const Json::Value& description = header["description"];
    const Json::Value& progress = header["progress_value"];
    const Json::Value& modified = header["modified_ms"];
    const Json::Value& size = header["size"];
    if (!played.isInt64() || !description.isString() || !progress.isInt64() || !modified.isInt64() ||
        !size.isUInt64())
        return false;
    size_t bodySize = static_cast<size_t>(file.end() - newline - 1);
    if (size.asUInt64() != bodySize) return false;
    out.playedTimeMs = played.asInt64();
    out.description = description.asString();
    out.progressValue = progress.asInt64();
    out.lastModifiedMs = modified.asInt64();
    out.bytes.assign(newline + 1, file.end());
    return true;
}

bool FileSnapshotStore::Find(const std::string& name, StoredSnapshot& out) const {
    if (!IsValidName(name)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    auto* files = engine::FileUtils::getInstance();
    std::string path = PathOf(name);
    if (!files->isFileExist(path)) return false;
    return Decode(files->getDataFromFile(path), out);
}

bool FileSnapshotStore::Put(const std::string& name, const StoredSnapshot& snapshot) {
    if (!IsValidName(name)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    return engine::FileUtils::getInstance()->writeDataDurably(Encode(snapshot), PathOf(name));
}

/*
 * Holds the waiting records in order, along with the last known version of each slot, and mirrors
 * both in one JSON file that is rewritten whole on each change. The methods that change something
 * do so in memory first, then call _Write, and put the old values back when it fails. The
 * constructor reads nothing: Load has to run before the first change, or that change writes a file
 * without the records saved earlier.
 */
#include "platform/online/OnlineQueue.h"

#include "kvlib/json/kvJsonReader.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <json/json.h>

#include <algorithm>

namespace {

// Puts the part before the extension: "save/queue.json" with ".new" becomes "save/queue.new.json".
// A dot that belongs to a folder does not count, so "a.b/queue" becomes "a.b/queue.new".
std::string Sibling(const std::string& path, const char* part) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + part;
    return path.substr(0, dot) + part + path.substr(dot);
}

bool IsText(const Json::Value& value) {
    return value.isString();
}

} // namespace

OnlineQueue::OnlineQueue(std::string path) : _path(std::move(path)) {}

std::string OnlineQueue::Serialize(const std::vector<OnlineRecord>& records, uint64_t nextId,
                                   const std::map<std::string, std::string>& versions) {
    Json::Value root(Json::objectValue);
    root["next"] = Json::UInt64(nextId);
    Json::Value list(Json::arrayValue);
    for (const OnlineRecord& record : records) {
        Json::Value one(Json::objectValue);
        one["id"] = Json::UInt64(record.id);
        one["kind"] = record.kind;
        one["method"] = record.method;
        one["path"] = record.path;
        one["body"] = record.body;
        // The key, binary and headers fields are written only when set; Parse accepts a record
        // without them, so both sides must change together.
        if (!record.key.empty()) one["key"] = record.key;
        if (record.binary) one["binary"] = true;
        if (!record.headers.empty()) {
            Json::Value headers(Json::arrayValue);
            for (const std::string& header : record.headers)
                headers.append(header);
            one["headers"] = headers;
        }
        list.append(one);
    }
    root["records"] = list;
    Json::Value slots(Json::objectValue);
    for (const auto& [slot, version] : versions)
        slots[slot] = version;
    root["versions"] = slots;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, root);
}

// All or nothing: one bad record or version refuses the whole text. Results gather in local
// variables and reach the arguments only at the end, so a failed parse leaves the caller's data as
// it was.
bool OnlineQueue::Parse(const std::string& text, std::vector<OnlineRecord>& records, uint64_t& nextId,
                        std::map<std::string, std::string>& versions) {
    Json::Value root;
    kvJsonReader::Options options;
    options.maxBytes = static_cast<size_t>(MAX_FILE_SIZE);
    options.maxDepth = 8;
    if (!kvJsonReader::Parse(text, root, nullptr, options) || !root.isObject()) return false;
    // A missing field reads as null and is refused by the type check that follows.
    const Json::Value& next = root["next"];
    const Json::Value& list = root["records"];
    if (!next.isUInt64() || !list.isArray()) return false;
    std::vector<OnlineRecord> read;
    uint64_t highest = 0;
    for (const Json::Value& one : list) {
        if (!one.isObject() || !one["id"].isUInt64() || !IsText(one["kind"]) || !IsText(one["method"]) ||
            !IsText(one["path"]) || !IsText(one["body"]))
            return false;
        OnlineRecord record;
        record.id = one["id"].asUInt64();
        record.kind = one["kind"].asString();
        record.method = one["method"].asString();
        record.path = one["path"].asString();
        record.body = one["body"].asString();
        if (one.isMember("key")) {
            if (!IsText(one["key"])) return false;
            record.key = one["key"].asString();
        }
        if (one.isMember("binary")) {
            if (!one["binary"].isBool()) return false;
            record.binary = one["binary"].asBool();
        }
        if (one.isMember("headers")) {
            if (!one["headers"].isArray()) return false;
            for (const Json::Value& header : one["headers"]) {
                if (!header.isString()) return false;
                record.headers.push_back(header.asString());
            }
        }
        // A path is ours to build; anything else in the file is damage.
        if (record.path.rfind("/v1/", 0) != 0) return false;
        // The records need not be sorted by id, so the highest is tracked over the whole list.
        highest = std::max(highest, record.id);
        read.push_back(std::move(record));
    }
    std::map<std::string, std::string> slots;
    if (root.isMember("versions")) {
        const Json::Value& held = root["versions"];
        if (!held.isObject()) return false;
        for (const std::string& slot : held.getMemberNames()) {
            if (!held[slot].isString()) return false;
            slots[slot] = held[slot].asString();
        }
    }
    records = std::move(read);
    // Keeps ids unique even if the stored counter lags behind: with "next" at 5 and a record 7 in
    // the list, the next id is 8. An empty list gives at least 1.
    nextId = std::max(next.asUInt64(), highest + 1);
    versions = std::move(slots);
    return true;
}

bool OnlineQueue::Load() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    bool any = false;
    // The new copy is complete before any rename: after a kill between the two renames it is the
    // latest state.
    for (const std::string& path : {_path, Sibling(_path, ".new"), Sibling(_path, ".previous")}) {
        if (!files->isFileExist(path)) continue;
        // Tells a first start, with no file at all, from copies that exist but cannot be read.
        any = true;
        std::string text = files->getStringFromFile(path, MAX_FILE_SIZE);
        if (Parse(text, _records, _nextId, _versions)) return true;
        engine::log("online queue: %s does not read back, trying the next copy", path.c_str());
    }
    _records.clear();
    _versions.clear();
    // True with an empty queue when there was nothing to load; false when at least one copy
    // existed and none parsed.
    return !any;
}

// The full state goes to the ".new" file first, so a failure there leaves the current file
// untouched. Between the two renames no file stands at _path, which is why Load also looks at the
// siblings.
bool OnlineQueue::_Write() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fresh = Sibling(_path, ".new");
    const std::string previous = Sibling(_path, ".previous");
    if (!files->writeStringDurably(Serialize(_records, _nextId, _versions), fresh)) return false;
    // Failing to keep the previous copy is only logged, since the new state can still take its
    // place.
    if (files->isFileExist(_path) && !files->renameFile(_path, previous))
        engine::log("online queue: could not keep %s as the previous copy", _path.c_str());
    if (!files->renameFile(fresh, _path)) return false;
    files->flushFile(_path);
    return true;
}

bool OnlineQueue::Add(OnlineRecord record) {
    // The whole list is copied because trimming events below may erase a different record than the
    // one added; taking off the last one would not undo that.
    std::vector<OnlineRecord> before = _records;
    uint64_t nextBefore = _nextId;
    // Any id the caller set is overwritten.
    record.id = _nextId++;
    _records.push_back(std::move(record));
    if (_records.back().kind == "events") {
        size_t events = std::count_if(_records.begin(), _records.end(),
                                      [](const OnlineRecord& r) { return r.kind == "events"; });
        // The count includes the record just added, so a queue already at the limit loses its
        // oldest "events" record and stays at the limit. Records of other kinds are neither
        // counted nor dropped.
        if (events > MAX_EVENT_RECORDS) {
            auto oldest = std::find_if(_records.begin(), _records.end(),
                                       [](const OnlineRecord& r) { return r.kind == "events"; });
            _records.erase(oldest);
        }
    }
    if (_Write()) return true;
    _records = std::move(before);
    // The id of the failed record is handed out again by the next Add.
    _nextId = nextBefore;
    return false;
}

// Changes the body only and leaves the search, write and undo to Replace. False means either an
// unknown id or a failed write.
bool OnlineQueue::Update(uint64_t id, const std::string& body) {
    auto found =
        std::find_if(_records.begin(), _records.end(), [id](const OnlineRecord& r) { return r.id == id; });
    if (found == _records.end()) return false;
    OnlineRecord changed = *found;
    changed.body = body;
    return Replace(changed);
}

// The record is matched by id and overwritten where it stands, so it keeps its turn in the sending
// order.
bool OnlineQueue::Replace(const OnlineRecord& record) {
    auto found = std::find_if(_records.begin(), _records.end(),
                              [&record](const OnlineRecord& r) { return r.id == record.id; });
    if (found == _records.end()) return false;
    OnlineRecord before = *found;
    *found = record;
    if (_Write()) return true;
    *found = std::move(before);
    return false;
}

bool OnlineQueue::Remove(uint64_t id) {
    auto found =
        std::find_if(_records.begin(), _records.end(), [id](const OnlineRecord& r) { return r.id == id; });
    if (found == _records.end()) return false;
    OnlineRecord kept = *found;
    // Erasing invalidates the iterator, so the index is kept for the undo: a record taken from
    // index 1 goes back to index 1 and the order survives a failed write.
    size_t at = static_cast<size_t>(found - _records.begin());
    _records.erase(found);
    if (_Write()) return true;
    _records.insert(_records.begin() + static_cast<std::ptrdiff_t>(at), std::move(kept));
    return false;
}

// The pointer leads into _records, as does the one from FindKey: adding or removing a record can
// leave it dangling, so copy what is needed before changing the queue.
const OnlineRecord* OnlineQueue::Front() const {
    return _records.empty() ? nullptr : &_records.front();
}

const OnlineRecord* OnlineQueue::FindKey(const std::string& key) const {
    // Records without a key all carry an empty one, and a search for it must not match them.
    if (key.empty()) return nullptr;
    for (const OnlineRecord& record : _records)
        if (record.key == key) return &record;
    return nullptr;
}

// An unknown slot and one stored with an empty version both give an empty string.
std::string OnlineQueue::Version(const std::string& slot) const {
    auto found = _versions.find(slot);
    return found == _versions.end() ? std::string() : found->second;
}

bool OnlineQueue::SetVersion(const std::string& slot, const std::string& version) {
    std::string before = Version(slot);
    // An unchanged version costs no disk write; this includes an empty version for an unknown
    // slot.
    if (before == version) return true;
    _versions[slot] = version;
    if (_Write()) return true;
    // An empty old version means there was nothing worth keeping, so the entry goes away instead
    // of staying with an empty text.
    if (before.empty())
        _versions.erase(slot);
    else
        _versions[slot] = before;
    return false;
}

bool OnlineQueue::ClearVersions() {
    if (_versions.empty()) return true;
    std::map<std::string, std::string> before;
    // The swap empties _versions without copying, and the same swap brings the entries back if the
    // write fails.
    before.swap(_versions);
    if (_Write()) return true;
    _versions.swap(before);
    return false;
}

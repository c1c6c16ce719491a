/*
 * Keeps a list of scheduled notifications in memory and mirrors it to a JSON file. The constructor
 * reads the file once; after that set and cancel change the list first and then rewrite the whole
 * file. Due times are only recorded here: no code in this class waits for them or drops an entry
 * once its time has passed.
 */
#include "platform/bridge/DesktopNotifications.h"

#include "kvlib/json/kvJsonReader.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <ctime>

namespace platform {

DesktopNotifications::DesktopNotifications(std::string saveDir) : _saveDir(std::move(saveDir)) {
    _load();
}

void DesktopNotifications::set(const std::string& id, const std::string& delay, const std::string& text) {
    Notification notification{id, 0, 0, text};
    auto [end, error] = std::from_chars(delay.data(), delay.data() + delay.size(), notification.delay);
    // The whole string must be a number: "90s" parses as 90 but stops before the end, so it is
    // refused and becomes 0. Empty or out-of-range text is refused too.
    if (error != std::errc() || end != delay.data() + delay.size()) {
        engine::log("notification %s: \"%s\" is not a whole number of seconds", id.c_str(), delay.c_str());
        notification.delay = 0;
    }
    // A negative delay is stored as given but counts as zero for the due time, so "-5" is due now.
    notification.dueUtc = static_cast<int64_t>(std::time(nullptr)) + std::max<int64_t>(notification.delay, 0);
    std::erase_if(_scheduled, [&](const Notification& n) { return n.id == id; });
    _scheduled.push_back(notification);
    engine::log("notification %s in %lld s: %s", id.c_str(), static_cast<long long>(notification.delay),
                text.c_str());
    _save();
}

void DesktopNotifications::cancel(const std::string& id) {
    size_t removed = std::erase_if(_scheduled, [&](const Notification& n) { return n.id == id; });
    engine::log("notification %s cancelled%s", id.c_str(), removed ? "" : " (none was set)");
    // Without a removal the file already matches the list, so it is not rewritten.
    if (removed) _save();
}

void DesktopNotifications::_load() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isDirectoryExist(_saveDir) || !files->isFileExist(path())) return;
    // A few scheduled notifications weigh a few hundred bytes.
    std::string text = files->getStringFromFile(path(), MAX_FILE_SIZE);
    Json::Value root;
    std::string errors;
    // The object check must come before the lookup below, because indexing an array or a plain
    // value by name is an error in the JSON library.
    if (!kvJsonReader::Parse(text, root, &errors) || !root.isObject()) {
        engine::log("notifications: %s is not readable, starting with none", path().c_str());
        return;
    }
    for (const Json::Value& entry : root["notifications"]) {
        // An entry without a string id is skipped since cancel could not find it; other fields of
        // the wrong type fall back to 0 or empty text.
        if (!entry.isObject() || !entry["id"].isString()) continue;
        Notification n;
        n.id = entry["id"].asString();
        n.delay = entry["delay"].isIntegral() ? entry["delay"].asInt64() : 0;
        n.dueUtc = entry["due_utc"].isIntegral() ? entry["due_utc"].asInt64() : 0;
        n.text = entry["text"].isString() ? entry["text"].asString() : std::string();
        _scheduled.push_back(n);
    }
}

void DesktopNotifications::_save() const {
    Json::Value list(Json::arrayValue);
    for (const Notification& n : _scheduled) {
        Json::Value entry;
        entry["id"] = n.id;
        entry["delay"] = static_cast<Json::Int64>(n.delay);
        entry["due_utc"] = static_cast<Json::Int64>(n.dueUtc);
        entry["text"] = n.text;
        list.append(entry);
    }
    Json::Value root;
    root["notifications"] = list;
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    if (!engine::FileUtils::getInstance()->writeStringDurably(Json::writeString(builder, root) + "\n",
                                                              path()))
        engine::log("notifications: cannot write %s", path().c_str());
}

} // namespace platform

/*
 * Builds the achievement list from packed JSON and hands it to the achievements service. Load
 * reads and parses the file before passing itself on, because the service may at once start a
 * fetch whose answer is matched against these entries. The service keeps a plain pointer, so this
 * object must outlive its use there.
 */
#include "kvlib/online/kvAchievementsData.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/json/kvJsonReader.h"
#include "kvlib/online/kvAchievements.h"

#include "engine/core/Log.h"

#include <json/json.h>

#include <memory>

kvAchievementsData::kvAchievementsData(std::string path)
    : kvContent("achievements.json.kvz", true, 0), _path(std::move(path)) {}

void kvAchievementsData::Load() {
    kvContent::Load();
    std::string text;
    if (kvGenerics::LoadFile(_path, text, KVFILE_PACKED, MAX_FILE_SIZE)) {
        Parse(text);
    } else {
        engine::log("could not load %s", _path.c_str());
    }
    if (kvAchievements* service = kvAchievements::Get()) service->SetData(this);
}

bool kvAchievementsData::Parse(const std::string& text) {
    // Clearing first makes each failed parse end with an empty list; it also invalidates pointers
    // to earlier entries.
    _achievements.clear();
    Json::Value root;
    std::string errors;
    if (!kvJsonReader::Parse(text, root, &errors)) {
        engine::log("achievements: %s", errors.c_str());
        return false;
    }
    if (!root.isArray()) return false;
    for (const Json::Value& entry : root) {
        // The object test must come first, as looking up a name in another kind of value is an
        // error in the JSON library. A missing name yields null, which fails isString.
        if (!entry.isObject() || !entry["id"].isString() || !entry["gp_id"].isString()) {
            engine::log("achievements: entry without id or gp_id skipped");
            continue;
        }
        kvAchievement achievement;
        achievement.id = entry["id"].asString();
        achievement.gp_id = entry["gp_id"].asString();
        const Json::Value& steps = entry["steps"];
        // A missing, negative or non-integer count leaves -1, a standard achievement; 0 already
        // makes it incremental.
        if (steps.isInt() && steps.asInt() >= 0) achievement.steps = steps.asInt();
        const Json::Value& params = entry["params"];
        if (params.isObject()) {
            for (const std::string& name : params.getMemberNames()) {
                if (params[name].isString()) achievement.params[name] = params[name].asString();
            }
        }
        _achievements.push_back(std::move(achievement));
    }
    return true;
}

/*
 * Turns JSON text into packs of levels in two stages: the whole text is parsed into a tree, then
 * the tree is walked from packs down to levels. Only the parse can fail. After it, small typed
 * lookups put a default in place of what is absent or ill-typed, so a malformed level is still
 * appended rather than dropped.
 */
#include "game/puzzle/LevelsJson.h"

#include "kvlib/json/kvJsonReader.h"

#include <memory>

namespace {

// A member of an object; null for anything else, so a misplaced array or number reads as empty.
const Json::Value& Member(const Json::Value& object, const char* key) {
    // Static because callers get a reference: it must outlive the call when there is no member to
    // point at. Other results point into object and last only as long as it does.
    static const Json::Value null;
    if (!object.isObject()) return null;
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : null;
}

std::string Text(const Json::Value& object, const char* key) {
    const Json::Value& value = Member(object, key);
    return value.isString() ? value.asString() : std::string();
}

int32_t Int(const Json::Value& object, const char* key) {
    const Json::Value& value = Member(object, key);
    return value.isInt() ? value.asInt() : 0;
}

// A negative number is no unsigned integer, so -1 reads as 0 and does not wrap to a huge value.
uint32_t UInt(const Json::Value& object, const char* key) {
    const Json::Value& value = Member(object, key);
    return value.isUInt() ? value.asUInt() : 0;
}

// The fallback is an empty array, so callers can loop over the result without a check.
const Json::Value& Array(const Json::Value& object, const char* key) {
    static const Json::Value empty(Json::arrayValue);
    const Json::Value& value = Member(object, key);
    return value.isArray() ? value : empty;
}

} // namespace

bool LevelsJson::Parse(const std::string& text, Json::Value& root, std::string* error) {
    kvJsonReader::Options options;
    options.allowComments = true;
    options.failIfExtra = false;
    std::string errors;
    Json::Value parsed;
    if (!kvJsonReader::Parse(text, parsed, &errors, options)) {
        root = Json::Value();
        if (error) *error = errors;
        return false;
    }
    root = std::move(parsed);
    return true;
}

bool LevelsJson::Read(const std::string& text, std::vector<PackDef>& packs) {
    Json::Value root;
    // Parsing comes first, so packs is untouched on failure.
    if (!Parse(text, root)) return false;
    ReadPacks(root, packs);
    return true;
}

void LevelsJson::ReadPacks(const Json::Value& root, std::vector<PackDef>& packs) {
    for (const Json::Value& pack : Array(root, "packs"))
        packs.push_back(ReadPack(pack));
}

PackDef LevelsJson::ReadPack(const Json::Value& json) {
    PackDef pack;
    pack.name = Text(json, "name");
    pack.levels_to_unlock = UInt(json, "levels_to_unlock");
    for (const Json::Value& level : Array(json, "levels"))
        pack.levels.push_back(ReadLevel(level));
    return pack;
}

LevelDef LevelsJson::ReadLevel(const Json::Value& json) {
    LevelDef level;
    level.left = StringToDNA(Text(json, "left"));
    level.right = StringToDNA(Text(json, "right"));
    level.id = Text(json, "id");
    level.diff = Difficulty(Int(json, "diff"));
    level.number = UInt(json, "number");
    const Json::Value& muts = Member(json, "muts");
    // All four kinds must be assigned, since a new LevelDef starts with counts of its own: without
    // this, a level lacking "ins" would allow 40 insertions, not 0.
    level.muts[Mutation::DEL] = Int(muts, "del");
    level.muts[Mutation::INS] = Int(muts, "ins");
    level.muts[Mutation::INV] = Int(muts, "inv");
    level.muts[Mutation::SUB] = Int(muts, "sub");
    return level;
}

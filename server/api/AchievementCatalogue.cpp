/*
 * Reads the achievements file into a map from id to step count, which report checking then looks
 * up. Load brings either file form to JSON text and hands it to Parse, which accepts only a list.
 */
#include "server/api/AchievementCatalogue.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/json/kvJsonReader.h"

#include <fstream>
#include <sstream>
#include <vector>

std::optional<AchievementCatalogue> AchievementCatalogue::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    // The first byte decides the form: JSON must start with "[" directly, and anything else, even
    // a leading space, is tried as packed.
    if (bytes.empty() || bytes[0] != '[') {
        std::vector<uint8_t> packed(bytes.begin(), bytes.end());
        if (!kvGenerics::DecodeKV(packed, KVFILE_PACKED)) {
            error = path + " is neither JSON nor a packed file";
            return std::nullopt;
        }
        bytes.assign(packed.begin(), packed.end());
    }
    return Parse(bytes, error);
}

std::optional<AchievementCatalogue> AchievementCatalogue::Parse(const std::string& text, std::string& error) {
    Json::Value root;
    if (!kvJsonReader::Parse(text, root, &error)) return std::nullopt;
    if (!root.isArray()) {
        error = "the achievements file is not a list";
        return std::nullopt;
    }
    AchievementCatalogue catalogue;
    for (const Json::Value& entry : root) {
        // An entry without a text id is skipped, not an error, so Size can be smaller than the
        // list.
        if (!entry.isObject() || !entry["id"].isString()) continue;
        const Json::Value& steps = entry["steps"];
        // Steps of 5 are kept as 5; 0, -2, "5" or no steps at all become STANDARD. A repeated id
        // keeps its last entry.
        catalogue._steps[entry["id"].asString()] =
            steps.isInt() && steps.asInt() > 0 ? steps.asInt() : STANDARD;
    }
    return catalogue;
}

std::optional<int32_t> AchievementCatalogue::Steps(const std::string& id) const {
    auto found = _steps.find(id);
    if (found == _steps.end()) return std::nullopt;
    return found->second;
}

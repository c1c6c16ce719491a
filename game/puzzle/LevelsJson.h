#pragma once

#include "game/puzzle/PackDef.h"

#include <json/json.h>

#include <string>
#include <vector>

// Reader of the levels file's JSON. Tolerant: unknown keys are ignored, a missing or ill-typed value
// reads as its default (empty text, 0), and a missing mutation count means the kind is unavailable.
struct LevelsJson {
    // Parses JSON text, comments allowed. False (and a null root) when the text does not parse.
    static bool Parse(const std::string& text, Json::Value& root, std::string* error = nullptr);

    // Appends every pack of the text to packs, in file order. False when the text does not parse,
    // in which case nothing is appended.
    static bool Read(const std::string& text, std::vector<PackDef>& packs);
    // Appends every element of the root's "packs" array.
    static void ReadPacks(const Json::Value& root, std::vector<PackDef>& packs);

    static PackDef ReadPack(const Json::Value& pack);
    static LevelDef ReadLevel(const Json::Value& level);
};

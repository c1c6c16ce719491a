/*
 * Turns the server's packed answers back into JSON and writes the variant files that the tests
 * feed it.
 */
#pragma once

#include "kvlib/data/kvGenerics.h"

#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Unpacks an answer body and parses it; a null value when either step fails.
inline Json::Value UnpackAnswer(std::vector<uint8_t> body) {
    // Decoding rewrites the vector that the parser then reads, which is why the body comes in by
    // value: the caller's answer stays packed.
    if (!kvGenerics::DecodeKV(body, KVFILE_PACKED)) return Json::Value();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const char* text = reinterpret_cast<const char*>(body.data());
    if (!reader->parse(text, text + body.size(), &root, &errors)) return Json::Value();
    return root;
}

// Replaces the whole file, and the stream closes on return, so whoever reads the path next finds
// this text.
inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// New players get 1, 2, 1, 2 and so on from this file, and the differing parameter values tell
// which variant an answer carries.
inline const char* TWO_VARIANTS = R"({
  "variants": {
    "1": {"INTERSTITIAL_ADS_PER_DAY": 3, "GAME_TIME_BETWEEN_ADS_SECONDS": 90},
    "2": {"INTERSTITIAL_ADS_PER_DAY": 5, "GAME_TIME_BETWEEN_ADS_SECONDS": 200}
  },
  "assign": [1, 2]
})";

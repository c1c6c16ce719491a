#pragma once

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// JSON to and from the game server. Answers are outside input: they are read with the guarded
// reader under a small depth limit, and every field is checked for its type before use.
namespace OnlineJson {

inline constexpr unsigned MAX_DEPTH = 8;

std::string Write(const Json::Value& value);
// A JSON object, or nullopt (not JSON, too deep, too large, not an object).
std::optional<Json::Value> ReadObject(const std::vector<uint8_t>& body);

std::optional<std::string> Text(const Json::Value& object, const char* name, size_t maxSize = 256);
std::optional<int64_t> Integer(const Json::Value& object, const char* name);

std::string Base64(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> FromBase64(const std::string& text);

} // namespace OnlineJson

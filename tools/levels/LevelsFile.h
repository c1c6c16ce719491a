#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levels {

// The JSON text of a levels file's bytes: a path ending in ".kvz" holds the packed form, anything
// else plain JSON. False when packed bytes do not unpack.
bool LevelsFileText(const std::string& path, std::vector<uint8_t> bytes, std::string& text);

} // namespace levels

#pragma once

#include "tools/assets/lib/Image.h"

#include <string>

namespace assets {

// RGBA8 PNG files. Both return false and fill error on failure.
bool WritePng(const std::string& path, const Image& image, std::string* error);
bool ReadPng(const std::string& path, Image* image, std::string* error);

} // namespace assets

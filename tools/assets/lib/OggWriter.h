#pragma once

#include <string>
#include <vector>

namespace assets {

// Mono Ogg Vorbis at the given quality (-0.1 .. 1).
bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, float quality,
              std::string* error);

} // namespace assets

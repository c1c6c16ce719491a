#pragma once

#include <string>

namespace engine {

// Length in seconds of an OGG Vorbis or a PCM WAV file, read from its headers without playing it;
// a negative value when the file is missing or of another kind.
double audioFileDuration(const std::string& fullPath);

} // namespace engine

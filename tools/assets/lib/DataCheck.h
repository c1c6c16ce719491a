#pragma once

#include <string>
#include <vector>

namespace assets {

// Compares the built data folder with the manifest, the one list of every frame, animation, text id,
// glyph, sound and file that the game names. Every missing or misfit item is one problem line.
std::vector<std::string> CheckData(const std::string& manifestPath, const std::string& dataDir);

} // namespace assets

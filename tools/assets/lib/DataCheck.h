#pragma once

#include <set>
#include <string>
#include <vector>

namespace assets {

// Compares the built data folder with the manifest, the one list of every frame, animation, text id,
// glyph, sound and file that the game names. Every missing or misfit item is one problem line.
// Files in allowMissing are reported as skipped instead of missing (a source another part of the build
// does not provide yet).
std::vector<std::string> CheckData(const std::string& manifestPath, const std::string& dataDir,
                                   const std::set<std::string>& allowMissing = {});

} // namespace assets

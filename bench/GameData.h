#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// The built game data: $QUARN_DATA_DIR, else build/data under the working directory; empty when
// neither holds the game's first sheet.
inline std::string FindGameData() {
    std::string dir;
    if (const char* env = std::getenv("QUARN_DATA_DIR")) dir = env;
    if (dir.empty()) dir = "build/data";
    return std::filesystem::is_regular_file(std::filesystem::path(dir) / "1_0.plist") ? dir : "";
}

} // namespace bench

// The levels file: any text through the game's reader of packs and levels.
#include "game/puzzle/LevelsJson.h"

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PackDef> packs;
    bool read = LevelsJson::Read(text, packs);
    // A text that does not read appends nothing.
    if (!read && !packs.empty()) std::abort();
    return 0;
}

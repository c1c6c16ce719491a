// Cloud save blocks as another device left them: whatever their bytes, the start-up comparison
// reads them without crashing and keeps or adopts one.
#include "game/progress/SaveData.h"
#include "game/progress/SaveGameContent.h"

#include "kvlib/save/kvSave.h"

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comparison logs its choice for every input.
    static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    // The first byte cuts the rest into up to three blocks; each also comes with a matching
    // integrity value, so that the record reader sees every input.
    std::vector<std::vector<uint8_t>> blocks;
    if (size > 0) {
        size_t count = 1 + data[0] % 3;
        const uint8_t* rest = data + 1;
        size_t left = size - 1;
        size_t piece = left / count;
        for (size_t i = 0; i < count; ++i) {
            size_t length = i + 1 == count ? left - piece * i : piece;
            std::vector<uint8_t> raw(rest + piece * i, rest + piece * i + length);
            blocks.push_back(raw);
            blocks.push_back(kvSave::MakeBlock(std::string(raw.begin(), raw.end())));
        }
    }
    auto main = std::make_unique<SaveData>();
    main->PlayTime = 100;
    SaveData::SetMain(main.get());
    SaveGameContent::UseMostPlayedSave(blocks);
    // The record clears the main pointer as it goes.
    return 0;
}

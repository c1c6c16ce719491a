// The remote configuration answer: bytes from the network into the downloader's response handler,
// as a packed file (the common case) and as they came.
#include "game/config/Config.h"
#include "game/config/ConfigDownloader.h"

#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        Config::Init();
        return true;
    }();
    (void)quiet;
    std::vector<uint8_t> raw(data, data + size);
    std::vector<uint8_t> packed = raw;
    kvGenerics::EncodeKV(packed, KVFILE_PACKED);
    for (const std::vector<uint8_t>* body : {&raw, &packed}) {
        Config config;
        ConfigData saved;
        saved.params["GAME_TIME_BETWEEN_ADS_SECONDS"] = 77;
        config.Start(saved);
        config.GetDownloader().HandleResponse(200, *body);
        // Only keys the game knows are ever merged.
        for (const auto& [key, value] : saved.params) {
            if (!Config::_defaults.count(key)) std::abort();
        }
        if (!config.GetDownloader().IsDownloaded() && saved.params.at("GAME_TIME_BETWEEN_ADS_SECONDS") != 77) {
            std::abort();
        }
        (void)config.Time();
    }
    return 0;
}

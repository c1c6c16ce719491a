// Animation track files: any text as a track, then values across and beyond its time range.
#include "kvlib/data/kvSPLData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    kvSPLData spl;
    int track = size > 0 ? data[0] % kvSPLData::TRACK_COUNT : 0;
    spl.LoadTrackText(track, text);
    if (!spl.HasKeys(track)) {
        if (spl.GetLength() != -1) std::abort();
        return 0;
    }
    const auto& keys = spl.GetKeys(track);
    if (spl.GetLength() != keys.back().time) std::abort();
    float length = spl.GetLength();
    for (float fraction : {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f}) {
        float value = spl._Get(track, fraction * std::fabs(length));
        (void)value;
    }
    // Files must list keys in time order; for those, values are held at both ends.
    bool ordered = true;
    for (size_t i = 1; i < keys.size(); ++i) ordered = ordered && keys[i - 1].time <= keys[i].time;
    if (!ordered) return 0;
    float before = keys.front().time - 1;
    if (before < keys.front().time && spl._Get(track, before) != keys.front().value) std::abort();
    if (spl._Get(track, keys.back().time) != keys.back().value) std::abort();
    return 0;
}

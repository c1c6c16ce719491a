#pragma once

#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <map>
#include <string>

// The remote configuration parameters last received, kept in the save so they survive restarts
// and apply offline.
class ConfigData : public kvSerializable {
  public:
    using Params = std::map<std::string, int32_t>;

    ConfigData();
    ConfigData(const ConfigData&) = default;
    ConfigData& operator=(const ConfigData&) = default;

    void Clear() { params.clear(); }
    // Takes the source's value of every key that defaults knows; other keys are ignored, so a
    // server cannot plant parameters the game does not have.
    void Merge(const ConfigData& source, const Params& defaults);

    Params params;
};

/*
 * Registers the parameter map with the save and merges received values into it; keys the source
 * lacks keep their present value.
 */
#include "game/progress/ConfigData.h"

ConfigData::ConfigData() {
    _AddField("params", params);
}

void ConfigData::Merge(const ConfigData& source, const Params& defaults) {
    for (const auto& [key, value] : source.params) {
        if (defaults.count(key)) params[key] = value;
    }
}

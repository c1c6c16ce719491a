#pragma once

#include "game/puzzle/LevelDef.h"

#include <cstdint>
#include <string>
#include <vector>

// One pack of levels. Its name is also the key of the pack's progress record in the save.
struct PackDef {
    std::string name;
    std::vector<LevelDef> levels;
    // Completed levels, summed over all packs, needed before the pack opens.
    uint32_t levels_to_unlock = 0;
};

// The global pack table, in file order; a pack's index here is its pack index everywhere.
struct PackDefs {
    static std::vector<PackDef> Packs;

    // The first pack whose name equals the text exactly, or null.
    static const PackDef* FindPack(const std::string& name);
};

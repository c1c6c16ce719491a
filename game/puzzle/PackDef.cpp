/*
 * Defines the global pack table and searches it linearly; a returned pointer is invalidated if
 * Packs reallocates.
 */
#include "game/puzzle/PackDef.h"

std::vector<PackDef> PackDefs::Packs;

const PackDef* PackDefs::FindPack(const std::string& name) {
    for (const PackDef& pack : Packs) {
        if (pack.name == name) return &pack;
    }
    return nullptr;
}

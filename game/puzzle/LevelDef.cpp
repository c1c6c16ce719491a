/*
 * Looks the kind up with find, so asking never adds an entry.
 */
#include "game/puzzle/LevelDef.h"

int32_t LevelDef::Allowed(Mutation mutation) const {
    auto it = muts.find(mutation);
    return it == muts.end() ? 0 : it->second;
}

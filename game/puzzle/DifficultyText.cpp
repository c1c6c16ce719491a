/*
 * Looks up the heading under the id that LocId gives.
 */
#include "game/puzzle/Difficulty.h"

#include "kvlib/text/kvLoc.h"

std::string Difficulty::Localized() const {
    const kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(LocId()) : LocId();
}

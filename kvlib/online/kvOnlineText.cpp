/*
 * Chooses the source of a text at each call, so a lookup or localisation service installed later
 * takes effect at once.
 */
#include "kvlib/online/kvOnlineText.h"

#include "kvlib/text/kvLoc.h"

namespace {
kvOnlineText::Lookup& CurrentLookup() {
    // Built on first use, which makes it usable during the static initialisation of other files.
    static kvOnlineText::Lookup lookup;
    return lookup;
}
} // namespace

std::string kvOnlineText::Get(const std::string& id) {
    if (CurrentLookup()) return CurrentLookup()(id);
    if (kvLoc* loc = kvLoc::Get()) return loc->GetText(id);
    return id;
}

void kvOnlineText::SetLookup(Lookup lookup) {
    CurrentLookup() = std::move(lookup);
}

#pragma once

#include <functional>
#include <string>

// Localised texts of the online services: the localisation service's text of an id, or the id
// itself while there is no localisation service. Tests may put their own lookup in place.
struct kvOnlineText {
    using Lookup = std::function<std::string(const std::string& id)>;

    static std::string Get(const std::string& id);
    // An empty lookup brings back the localisation service.
    static void SetLookup(Lookup lookup);
};

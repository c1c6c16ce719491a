#pragma once

#include "tools/config-server/VariantStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Answers the game's configuration requests: GET /kelvaro/<short name>/config?_ID_ADS=N gets the
// packed JSON object of the player's variant with "_ID_ADS" and the server's "time". Independent
// of the HTTP library, so it can be driven directly.
class ConfigService {
  public:
    using Query = std::multimap<std::string, std::string>;
    using TimeSource = std::function<int64_t()>;

    struct Response {
        int status = 200;
        std::vector<uint8_t> body; // packed for 200, plain text otherwise
        std::string note;          // what the log line says about the answer
    };

    ConfigService(VariantStore& store, std::string shortName, TimeSource now);

    std::string Path() const { return "/kelvaro/" + _shortName + "/config"; }
    // takeTurn: where a new player's turn comes from (VariantStore::Choose).
    Response Handle(const std::string& path, const Query& query, const VariantStore::TurnSource& takeTurn);
    // The answer to any other path.
    static Response NotFound();

  private:
    VariantStore& _store;
    std::string _shortName;
    TimeSource _now;
};

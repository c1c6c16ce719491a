/*
 * Turns one configuration request into a packed JSON object. Handle checks the path and the
 * requested variant, asks the store for a choice, lays the variant's parameters, its id and the
 * time into one object, then packs it. A failed check returns before the store is asked, so it
 * takes no turn.
 */
#include "tools/config-server/ConfigService.h"

#include "kvlib/data/kvGenerics.h"

#include <json/json.h>

#include <charconv>

namespace {

ConfigService::Response Text(int status, const std::string& text) {
    ConfigService::Response response;
    response.status = status;
    response.body.assign(text.begin(), text.end());
    response.note = text;
    return response;
}

// A decimal 32-bit integer with nothing around it; an empty value reads as 0 (no variant).
bool ParseVariantId(const std::string& text, int32_t& id) {
    if (text.empty()) {
        id = 0;
        return true;
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') return false;
    // from_chars accepts a minus sign but no leading space, and stops at the first foreign
    // character: "12a" leaves ptr at the 'a' and is refused, as is a number beyond 32 bits.
    auto [ptr, ec] = std::from_chars(begin, end, id);
    return ec == std::errc() && ptr == end;
}

} // namespace

ConfigService::ConfigService(VariantStore& store, std::string shortName, TimeSource now)
    : _store(store), _shortName(std::move(shortName)), _now(std::move(now)) {}

ConfigService::Response ConfigService::NotFound() {
    return Text(404, "not found");
}

ConfigService::Response ConfigService::Handle(const std::string& path, const Query& query,
                                              const VariantStore::TurnSource& takeTurn) {
    if (path != Path()) return NotFound();
    int32_t requested = 0;
    // With several equal keys find may return any of them, so duplicates are refused first.
    if (query.count("_ID_ADS") > 1) return Text(400, "more than one _ID_ADS");
    auto found = query.find("_ID_ADS");
    if (found != query.end() && !ParseVariantId(found->second, requested)) {
        return Text(400, "_ID_ADS is not an integer");
    }

    Json::Value root(Json::objectValue);
    std::string note;
    if (auto choice = _store.Choose(requested, takeTurn)) {
        for (const auto& [key, value] : choice->params)
            root[key] = value;
        // Set after the parameters, like "time" below, so a parameter of the same name cannot
        // replace it.
        root["_ID_ADS"] = choice->id;
        note = "variant " + std::to_string(choice->id) + (choice->assigned ? " (assigned)" : "");
    } else {
        // Still a 200: the object then holds the time alone.
        note = "no variant";
    }
    root["time"] = Json::Int64(_now());

    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    std::string text = Json::writeString(writer, root);
    Response response;
    response.body.assign(text.begin(), text.end());
    if (!kvGenerics::EncodeKV(response.body, KVFILE_PACKED)) return Text(500, "cannot pack the answer");
    response.note = note;
    return response;
}

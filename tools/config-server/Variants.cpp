/*
 * Turns the operator's JSON text into variants and the list of ids to hand out. Parse works in two
 * passes: it first collects the variants with their integer parameters, then checks the "assign"
 * entries against the ids it collected. Structural mistakes end the parse with an error, while a
 * single bad parameter or entry costs only itself and a warning.
 */
#include "tools/config-server/Variants.h"

#include "kvlib/json/kvJsonReader.h"

#include <json/json.h>

#include <charconv>
#include <memory>

namespace {

// A positive decimal id with nothing around it.
bool ParseId(const std::string& text, int32_t& id) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id);
    // "12a" stops the conversion before the 'a' and fails on ptr, "2147483648" fails on ec, and
    // "0" fails on the last test.
    return ec == std::errc() && ptr == end && id > 0;
}

bool IsInt32(const Json::Value& value) {
    // A number written as 3.0 passes, while 3.5 and 2147483648 do not.
    return value.isIntegral() && value.isInt();
}

} // namespace

bool Variants::Parse(const std::string& text, Variants& out, std::string& error,
                     std::vector<std::string>* warnings) {
    auto warn = [&](const std::string& line) {
        if (warnings) warnings->push_back(line);
    };
    kvJsonReader::Options options;
    // Without this, a key written twice would silently lose one of its values.
    options.rejectDupKeys = true;
    Json::Value root;
    std::string errors;
    if (!kvJsonReader::Parse(text, root, &errors, options)) {
        error = "not JSON: " + errors;
        return false;
    }
    if (!root.isObject()) {
        error = "the root is not an object";
        return false;
    }
    const Json::Value& variants = root["variants"];
    if (!variants.isObject()) {
        error = "\"variants\" is missing or not an object";
        return false;
    }
    Variants parsed;
    for (const std::string& name : variants.getMemberNames()) {
        int32_t id = 0;
        if (!ParseId(name, id)) {
            error = "variant id \"" + name + "\" is not a positive integer";
            return false;
        }
        const Json::Value& params = variants[name];
        if (!params.isObject()) {
            error = "variant " + name + " is not an object";
            return false;
        }
        // The entry is created before its parameters are read, so a variant with none, or with
        // only skipped ones, is still known.
        Params& target = parsed.variants[id];
        for (const std::string& key : params.getMemberNames()) {
            if (!IsInt32(params[key])) {
                warn("variant " + name + ": \"" + key + "\" is not a 32-bit integer, skipped");
                continue;
            }
            target[key] = params[key].asInt();
        }
    }
    // A missing "assign" reads as null and leaves the list empty: known ids are still served, but
    // no new player gets one.
    const Json::Value& assign = root["assign"];
    if (!assign.isNull() && !assign.isArray()) {
        error = "\"assign\" is not an array";
        return false;
    }
    // Order and repeats are kept, so [1, 1, 2] gives id 1 two turns out of three.
    for (const Json::Value& entry : assign) {
        if (!IsInt32(entry) || !parsed.variants.count(entry.asInt())) {
            Json::StreamWriterBuilder oneLine;
            oneLine["indentation"] = "";
            // The cut to 40 characters keeps a large nested entry from flooding the warning.
            warn("\"assign\" entry " + Json::writeString(oneLine, entry).substr(0, 40) +
                 " is no known variant, skipped");
            continue;
        }
        parsed.assign.push_back(entry.asInt());
    }
    out = std::move(parsed);
    return true;
}

/*
 * Turns JSON text into checked C++ values and back, and bytes into Base64 text and back.
 * ReadObject comes first: it hands out a value only when the parse succeeded and the root is an
 * object, which Text and Integer need for their lookup by name. Those readers and FromBase64
 * report bad input as nullopt.
 */
#include "platform/online/OnlineJson.h"

#include "kvlib/json/kvJsonReader.h"

namespace OnlineJson {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The -1 also covers '=', so padding in a wrong place fails like any foreign character.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string Write(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

std::optional<Json::Value> ReadObject(const std::vector<uint8_t>& body) {
    Json::Value root;
    kvJsonReader::Options options;
    options.maxDepth = MAX_DEPTH;
    // 1 MiB, twice OnlineClient::MAX_ANSWER_SIZE.
    options.maxBytes = 1u << 20;
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (!kvJsonReader::Parse(text, root, nullptr, options) || !root.isObject()) return std::nullopt;
    return root;
}

std::optional<std::string> Text(const Json::Value& object, const char* name, size_t maxSize) {
    // A missing name gives a null value here, so it fails the type check like a wrong type does.
    const Json::Value& value = object[name];
    if (!value.isString()) return std::nullopt;
    std::string text = value.asString();
    if (text.size() > maxSize) return std::nullopt;
    return text;
}

std::optional<int64_t> Integer(const Json::Value& object, const char* name) {
    const Json::Value& value = object[name];
    // isInt64 alone also accepts a whole-valued real such as 3.0, hence the test of the stored
    // type; an unsigned value above the int64 maximum fails isInt64.
    if (!(value.isInt64() && (value.type() == Json::intValue || value.type() == Json::uintValue)))
        return std::nullopt;
    return value.asInt64();
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Missing bytes count as zero bits: the single byte 0x4D gives the chunk 0x4D0000, the
        // indexes 19 and 16, and so "TQ==".
        uint32_t chunk = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        out += ALPHABET[(chunk >> 18) & 63];
        out += ALPHABET[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? ALPHABET[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? ALPHABET[chunk & 63] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + static_cast<size_t>(k)];
            // Padding only at the very end, and at most two.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            // Once a '=' was seen, the rest of the group must be '=' too: "TQ=A" is refused here.
            if (padding) return std::nullopt;
            values[k] = ValueOf(c);
            if (values[k] < 0) return std::nullopt;
        }
        uint32_t chunk = (static_cast<uint32_t>(values[0]) << 18) | (static_cast<uint32_t>(values[1]) << 12) |
                         (static_cast<uint32_t>(values[2]) << 6) | static_cast<uint32_t>(values[3]);
        out.push_back(static_cast<uint8_t>(chunk >> 16));
        // Each '=' takes one byte off the three: "TQ==" yields only 0x4D.
        if (padding < 2) out.push_back(static_cast<uint8_t>(chunk >> 8));
        if (padding < 1) out.push_back(static_cast<uint8_t>(chunk));
    }
    return out;
}

} // namespace OnlineJson

/*
 * Builds the handlers' JSON answers and checks what clients send. Json writes a value, Error adds
 * the code and message, and RetryLater adds a header to that. In the other direction ReadObject
 * takes the body through size, text, parse and type checks in that order, and the member readers
 * then pick single values out of the object. Failures are handed back through the caller's
 * refusal, not thrown.
 */
#include "server/api/ApiJson.h"

#include "kvlib/json/kvJsonReader.h"

#include <algorithm>

namespace api {

HttpResponse Json(int status, const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    HttpResponse response;
    response.status = status;
    response.body = Json::writeString(writer, value);
    return response;
}

HttpResponse Error(int status, const std::string& code, const std::string& message) {
    Json::Value body(Json::objectValue);
    body["error"] = code;
    body["message"] = message;
    HttpResponse response = Json(status, body);
    response.note = code;
    return response;
}

HttpResponse RetryLater(int status, const std::string& code, const std::string& message, int32_t seconds) {
    HttpResponse response = Error(status, code, message);
    // At least one second is sent: 0 or a negative number becomes 1.
    response.headers.emplace_back("Retry-After", std::to_string(std::max(1, seconds)));
    return response;
}

bool CleanText(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        // The leading bits give the length of the sequence: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no case and gets 0, which is refused.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask drops the length bits. For C3 A9, 0xC3 & 0x1f is 3, and the loop makes (3 << 6)
        // | 0x29 = 0xE9.
        uint32_t code = length == 1 ? c : c & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2) return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        static const uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
        // LEAST is indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form must
        // reach, so a NUL cannot slip in as an overlong form.
        if (code < LEAST[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

std::optional<Json::Value> ReadObject(const HttpRequest& request, HttpResponse& refusal, size_t maxBytes) {
    // The size comes first, so an oversized body is neither scanned nor parsed.
    if (request.body.size() > maxBytes) {
        refusal = Error(413, "too_large", "the body is larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    // The content type is not checked: HTTP clients label a posted body as a form by default
    // (libcurl does), and the body is read as JSON whatever it says.
    // JSON escapes can still carry a NUL ("\u0000"); the members' checks refuse those.
    if (!CleanText(request.body)) {
        refusal = Error(400, "bad_json", "the body is not UTF-8 text");
        return std::nullopt;
    }
    kvJsonReader::Options options;
    options.maxBytes = maxBytes;
    options.maxDepth = MAX_DEPTH;
    options.rejectDupKeys = true;
    Json::Value root;
    std::string error;
    if (!kvJsonReader::Parse(request.body, root, &error, options)) {
        refusal = Error(400, "bad_json", error);
        return std::nullopt;
    }
    if (!root.isObject()) {
        refusal = Error(400, "bad_json", "the body must be a JSON object");
        return std::nullopt;
    }
    return root;
}

std::optional<std::string> StringMember(const Json::Value& object, const char* name, HttpResponse& refusal) {
    if (!object.isMember(name)) return std::nullopt;
    const Json::Value& value = object[name];
    // A member that is present but null is refused here, unlike a missing one. The text is checked
    // again after parsing because an escape may have produced a NUL.
    if (!value.isString() || !CleanText(value.asString())) {
        refusal = Error(400, "bad_field", std::string("\"") + name + "\" must be a string");
        return std::nullopt;
    }
    return value.asString();
}

std::optional<int64_t> IntMember(const Json::Value& object, const char* name, HttpResponse& refusal) {
    if (!object.isMember(name)) return std::nullopt;
    const Json::Value& value = object[name];
    // A number with a whole value such as 5.0 passes. 9223372036854775808 fits only the unsigned
    // type and is refused here, as asInt64 would throw on it.
    if (!value.isIntegral() || value.isBool() || (value.isUInt64() && !value.isInt64())) {
        refusal = Error(400, "bad_field", std::string("\"") + name + "\" must be an integer");
        return std::nullopt;
    }
    return value.asInt64();
}

} // namespace api

#pragma once

#include "server/http/HttpMessage.h"

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// JSON in and out of the handlers. Bodies go through the guarded reader; every refusal is
// {"error": code, "message": text} with its status.
namespace api {

// A little nesting is all our documents need; deeper ones are refused before parsing.
inline constexpr unsigned MAX_DEPTH = 8;
inline constexpr size_t MAX_JSON_BODY = 16 * 1024;

HttpResponse Json(int status, const Json::Value& value);
HttpResponse Error(int status, const std::string& code, const std::string& message);
// 429 and 503 tell the client when to try again.
HttpResponse RetryLater(int status, const std::string& code, const std::string& message, int32_t seconds);

// The body as a JSON object; on failure `refusal` holds the answer (413 or 400).
std::optional<Json::Value> ReadObject(const HttpRequest& request, HttpResponse& refusal,
                                      size_t maxBytes = MAX_JSON_BODY);
// Valid UTF-8 without NUL: what the database takes as text.
bool CleanText(const std::string& text);

// Members of a given type; a missing member is nullopt, one of the wrong type also sets `refusal`
// (whose status callers start at 0). Unknown members are ignored: a newer client may send more.
std::optional<std::string> StringMember(const Json::Value& object, const char* name, HttpResponse& refusal);
std::optional<int64_t> IntMember(const Json::Value& object, const char* name, HttpResponse& refusal);

} // namespace api

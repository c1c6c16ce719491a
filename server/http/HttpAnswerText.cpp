/*
 * Turns a response value into the bytes of an HTTP/1.1 answer: status line, header fields, blank
 * line, body. AnswerText settles first whether the status allows a body, since that decides both
 * the fields describing one and the body itself. Header fields from the handler pass through the
 * small filters above it, and the framing fields come from the function's own arguments and the
 * body's size.
 */
#include "server/http/HttpAnswerText.h"

#include <algorithm>
#include <string_view>

namespace http {

namespace {

bool SafeInHead(std::string_view text) {
    // The length 3 is spelled out because a view made from the bare literal would end at the NUL
    // and never look for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string Lower(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return name;
}

bool SetByServer(const std::string& name) {
    const std::string lower = Lower(name);
    // Compared in lower case because field names ignore case. A handler's own copy of one of these
    // could contradict the length or connection line written by AnswerText, and the client would
    // misjudge where the answer ends.
    return lower == "content-length" || lower == "connection" || lower == "transfer-encoding";
}

} // namespace

const char* Reason(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 428:
        return "Precondition Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    }
    return "Unknown";
}

std::string AnswerText(const HttpResponse& response, bool headOnly, bool close) {
    // These answers have no body, and say nothing of one.
    const bool bodiless = response.status == 204 || response.status == 304 || response.status < 200;
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    // A Content-Type among the headers stands for the field.
    const bool typed = std::any_of(response.headers.begin(), response.headers.end(),
                                   [](const auto& header) { return Lower(header.first) == "content-type"; });
    if (!bodiless) {
        if (!typed && !response.contentType.empty() && SafeInHead(response.contentType))
            out += "Content-Type: " + response.contentType + "\r\n";
        // Written for an empty body too, as 0: on a kept-alive connection the client needs it to
        // know that the answer is over.
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        // A bad field is dropped whole and the rest still go out. A colon in the name would shift
        // the split: "a:b" would be read as field "a" with a value starting at "b".
        if (name.empty() || !SafeInHead(name) || !SafeInHead(value) || name.find(':') != std::string::npos ||
            SetByServer(name))
            continue;
        out += name + ": " + value + "\r\n";
    }
    // The second CRLF is the blank line that ends the head, so no field may be added after this.
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!headOnly && !bodiless) out += response.body;
    return out;
}

} // namespace http

/*
 * Finds response headers by name whatever their case, and checks a method name against the fixed
 * list a transport sends.
 */
#include "engine/io/HttpTransport.h"

#include <cctype>

namespace engine {

namespace {

std::string lowered(std::string text) {
    // std::tolower is undefined for negative values, so each char passes through unsigned char
    // first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

} // namespace

std::string HttpResult::header(const std::string& name) const {
    std::string wanted = lowered(name);
    for (const std::string& line : headers) {
        // Splits at the first colon only, so "X-Range: a:b" yields "a:b"; a line without a colon
        // is skipped.
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (lowered(trimmed(line.substr(0, colon))) == wanted) return trimmed(line.substr(colon + 1));
    }
    return {};
}

bool isHttpMethod(const std::string& method) {
    for (const char* known : {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE"})
        if (method == known) return true;
    return false;
}

} // namespace engine

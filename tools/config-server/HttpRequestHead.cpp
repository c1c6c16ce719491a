/*
 * Finds, checks and splits the head of an HTTP request without touching a socket. FindEnd tells
 * the caller how many buffered bytes form the head; Parse then cuts these into lines, checks the
 * request line, reads the headers that affect the body or the connection's life, and decodes the
 * path and query. Input it cannot read in one clear way is refused with a short reason rather than
 * repaired.
 */
#include "tools/config-server/HttpRequestHead.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Lines of the head, without their ends; a bare "\n" ends a line as well as "\r\n".
std::vector<std::string_view> Lines(std::string_view text) {
    // The views point into the text passed in, which must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // Drops the blank line that ends the head, which would otherwise be refused as a header
    // without a colon.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Compares whole items of a comma-separated list, ignoring case in the list only: the token must
// be given in lower case. "Keep-Alive, Close" contains "close", while "closed" does not.
bool HasToken(std::string_view list, std::string_view token) {
    std::string lower = Lower(list);
    size_t start = 0;
    while (start <= lower.size()) {
        size_t comma = lower.find(',', start);
        std::string_view item = Trim(std::string_view(lower).substr(start, comma - start));
        if (item == token) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

} // namespace

// Returns the offset just past the blank line, or npos while it has not arrived. For "A\r\n\r\n"
// the '\n' at index 4 follows "\n\r", so the result is 5. A single line end at the very start does
// not count as the end.
size_t HttpRequestHead::FindEnd(std::string_view buffer) {
    // The first empty line ends the head; lines may end with "\r\n" or a bare "\n".
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] != '\n') continue;
        if (i >= 1 && buffer[i - 1] == '\n') return i + 1;
        if (i >= 2 && buffer[i - 1] == '\r' && buffer[i - 2] == '\n') return i + 1;
    }
    return std::string_view::npos;
}

std::string HttpRequestHead::Decode(std::string_view text, bool plus) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Needs two characters after the percent sign. A broken escape such as "%4" or "%zz" stays
        // as written, and decoded text is not decoded again: "%2541" gives "%41".
        if (c == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plus && c == '+' ? ' ' : c);
    }
    return out;
}

// Fills a local head and moves it to out only on success, so a refused request leaves out
// untouched and sets error.
bool HttpRequestHead::Parse(std::string_view text, HttpRequestHead& out, std::string& error) {
    std::vector<std::string_view> lines = Lines(text);
    // Blank lines before the request line are tolerated.
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    if (lines.empty()) {
        error = "empty request";
        return false;
    }
    HttpRequestHead head;
    std::string_view line = lines.front();
    // The first and last spaces mark off the three parts. In "GET /a b HTTP/1.1" the target would
    // be "/a b", and the check for a space inside it refuses the line.
    size_t first = line.find(' ');
    size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last) {
        error = "malformed request line";
        return false;
    }
    head.method = std::string(line.substr(0, first));
    head.target = std::string(line.substr(first + 1, last - first - 1));
    std::string_view version = line.substr(last + 1);
    if (head.method.empty() || head.target.empty() || head.target.find(' ') != std::string::npos) {
        error = "malformed request line";
        return false;
    }
    if (version == "HTTP/1.0") {
        head.keepAlive = false;
    } else if (version != "HTTP/1.1") {
        error = "not HTTP/1.0 or HTTP/1.1";
        return false;
    }
    for (char c : head.target) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            error = "control character in the target";
            return false;
        }
    }

    bool sawLength = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos || colon == 0) {
            error = "malformed header line";
            return false;
        }
        std::string name = Lower(lines[i].substr(0, colon));
        // A space in the name covers both "Content-Length : 5" and a folded line that starts with
        // a space, so neither is read as some other header.
        if (name.find_first_of(" \t") != std::string::npos) {
            error = "malformed header line";
            return false;
        }
        std::string_view value = Trim(lines[i].substr(colon + 1));
        if (name == "connection") {
            if (HasToken(value, "close")) head.keepAlive = false;
            // HTTP/1.0 closes unless asked to stay. For HTTP/1.1 the value is left alone, so a
            // "close" already seen still stands.
            if (HasToken(value, "keep-alive")) head.keepAlive = version == "HTTP/1.0" ? true : head.keepAlive;
        } else if (name == "content-length") {
            size_t length = 0;
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // The whole value must be a number that fits, so "5x" is refused. Repeating the same
            // length is accepted; two different ones would leave the end of the body in doubt.
            if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() ||
                (sawLength && length != head.contentLength)) {
                error = "bad Content-Length";
                return false;
            }
            sawLength = true;
            head.contentLength = length;
        } else if (name == "transfer-encoding") {
            head.chunked = true;
        }
    }
    // The two disagree on how the body ends, so no choice is made between them.
    if (head.chunked && sawLength) {
        error = "both Content-Length and Transfer-Encoding";
        return false;
    }

    std::string_view target = head.target;
    size_t question = target.find('?');
    // Split before decoding, here and in the query, so that an escaped "%3F", "%26" or "%3D" stays
    // part of the text and separates nothing. A plus sign means a space in the query only.
    head.path = Decode(target.substr(0, question), false);
    if (question != std::string_view::npos) {
        std::string_view rest = target.substr(question + 1);
        for (;;) {
            size_t amp = rest.find('&');
            std::string_view pair = rest.substr(0, amp);
            if (!pair.empty()) {
                // The first equals sign divides: "a=b=c" gives "a" the value "b=c", and a key
                // without one gets an empty value.
                size_t equals = pair.find('=');
                std::string key = Decode(pair.substr(0, equals), true);
                std::string value =
                    equals == std::string_view::npos ? "" : Decode(pair.substr(equals + 1), true);
                head.query.emplace(std::move(key), std::move(value));
            }
            if (amp == std::string_view::npos) break;
            rest.remove_prefix(amp + 1);
        }
    }
    out = std::move(head);
    return true;
}

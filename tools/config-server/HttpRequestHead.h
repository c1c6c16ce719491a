#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// The head of one HTTP/1.x request (request line and header fields), as the server's front reads
// it before handing the request on. Only what the server needs is kept.
struct HttpRequestHead {
    std::string method;
    std::string target;                            // as sent: path and query
    std::string path;                              // percent-decoded
    std::multimap<std::string, std::string> query; // decoded, '+' read as a space
    bool keepAlive = true;    // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with "keep-alive"
    size_t contentLength = 0; // bytes of body that follow the head
    bool chunked = false;     // a body of unknown length follows

    // Where the head ends in buffer (just past its blank line), or npos while it is incomplete.
    static size_t FindEnd(std::string_view buffer);
    // Reads a head (its text up to and including the blank line). False, with why, when it is not
    // a request this server can read; the answer is then 400.
    static bool Parse(std::string_view text, HttpRequestHead& out, std::string& error);
    // %XX escapes decoded (malformed ones kept as they are); plus: '+' becomes a space.
    static std::string Decode(std::string_view text, bool plus);
};

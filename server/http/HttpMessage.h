#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the server's handlers see of HTTP: plain values, so that only the HTTP layer knows the
// network library and the handlers are tested without a socket.
struct HttpRequest {
    std::string method; // "GET", "POST", ... as sent; HEAD reaches handlers as GET
    std::string path;   // decoded origin-form path, "/v1/me"; a full URL is reduced to it
    std::string query;  // after '?', undecoded, "" when none
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case, in order
    std::string body;
    std::string clientAddress; // the peer, or X-Forwarded-For's client behind a trusted proxy

    // The first header of that (lower-case) name, or "" when absent.
    const std::string& Header(const std::string& lowerName) const {
        static const std::string none;
        for (const auto& [name, value] : headers)
            if (name == lowerName) return value;
        return none;
    }
    bool HasHeader(const std::string& lowerName) const {
        for (const auto& header : headers)
            if (header.first == lowerName) return true;
        return false;
    }
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers; // e.g. {"ETag", "\"3\""}
    std::string contentType = "application/json";
    std::string body;
    std::string note; // what the access log says about it, never sent
};

// A handler answers exactly once through `done`, from any thread: store work runs on worker
// threads, and the HTTP layer carries the answer back to its connection.
using HttpDone = std::function<void(HttpResponse)>;
using HttpHandler = std::function<void(const HttpRequest&, HttpDone done)>;

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Response code of a request that got no HTTP answer (refused URL, network error, timeout, body
// over the cap). Such results always carry an empty body.
inline constexpr int HTTP_FAILED = -1;

struct HttpRequest {
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    size_t maxBodySize = 1u << 20;
    double connectTimeout = 10; // seconds
    double totalTimeout = 30;   // seconds
};

struct HttpResult {
    int code = HTTP_FAILED;
    std::vector<uint8_t> body;
};

// Moves one GET request to its answer. `send` may block only briefly; `done` is then called once,
// from any thread, possibly before `send` returns. Thread delivery is HttpClient's business.
class HttpTransport {
  public:
    using Completion = std::function<void(HttpResult)>;
    virtual ~HttpTransport() = default;
    virtual void send(HttpRequest request, Completion done) = 0;
};

} // namespace engine

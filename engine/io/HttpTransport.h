#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Response code of a request that got no HTTP answer (refused URL, network error, timeout, body
// over the cap, a connection cut mid-answer). Such results always carry no body and no headers.
inline constexpr int HTTP_FAILED = -1;

struct HttpRequest {
    std::string method = "GET"; // GET, HEAD, POST, PUT, PATCH or DELETE
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::vector<uint8_t> body;        // sent as it stands (POST, PUT, PATCH)
    size_t maxBodySize = 1u << 20;
    double connectTimeout = 10; // seconds
    double totalTimeout = 30;   // seconds
};

struct HttpResult {
    int code = HTTP_FAILED;
    std::vector<uint8_t> body;
    std::vector<std::string> headers; // "Name: value" of the final answer, in arrival order

    // The first header of that name (any case), trimmed; empty when there is none.
    std::string header(const std::string& name) const;
};

// Moves one request to its answer. `send` may block only briefly; `done` is then called once,
// from any thread, possibly before `send` returns. Thread delivery is HttpClient's business.
class HttpTransport {
  public:
    using Completion = std::function<void(HttpResult)>;
    virtual ~HttpTransport() = default;
    virtual void send(HttpRequest request, Completion done) = 0;
};

// Whether `method` is one a transport sends.
bool isHttpMethod(const std::string& method);

} // namespace engine

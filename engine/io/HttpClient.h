#pragma once

#include "engine/io/HttpTransport.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Asynchronous requests. The callback always runs on the main thread, from the main-thread queue,
// never inside `get` or `send`, also on failure (HTTP_FAILED, no body, no headers). HTTP answers of
// any status are delivered with their code, body and headers.
class HttpClient {
  public:
    using Headers = std::vector<std::string>;
    using Callback = std::function<void(int code, std::vector<uint8_t> body)>;
    using ResultCallback = std::function<void(HttpResult result)>;

    static constexpr size_t DEFAULT_MAX_BODY_SIZE = 1u << 20;
    static constexpr double DEFAULT_CONNECT_TIMEOUT = 10;
    static constexpr double DEFAULT_TOTAL_TIMEOUT = 30;

    static HttpClient* getInstance();
    // Forgets every callback not yet run, and goes back to the libcurl transport and default limits.
    static void reset();

    // Only http:// and https:// URLs are sent; anything else fails.
    void get(const std::string& url, const Headers& headers, Callback callback);
    // Any method with a body and headers. The request's limits are the client's, whatever it holds;
    // an unknown method fails.
    void send(HttpRequest request, ResultCallback callback);

    // A null transport restores the libcurl one (created on first use).
    void setTransport(std::shared_ptr<HttpTransport> transport);
    std::shared_ptr<HttpTransport> getTransport();

    // A body larger than this fails the request.
    void setMaxBodySize(size_t bytes);
    size_t getMaxBodySize() const;
    void setTimeouts(double connectSeconds, double totalSeconds);

    // Requests whose callback has not run yet.
    size_t getPendingCount() const;
    // Callbacks of requests in flight will never run.
    void cancelAll();

    static bool isAllowedUrl(const std::string& url);

  private:
    HttpClient();
    struct Shared;

    mutable std::mutex _mutex;
    std::shared_ptr<Shared> _shared;
    std::shared_ptr<HttpTransport> _transport;
    size_t _maxBodySize = DEFAULT_MAX_BODY_SIZE;
    double _connectTimeout = DEFAULT_CONNECT_TIMEOUT;
    double _totalTimeout = DEFAULT_TOTAL_TIMEOUT;
};

} // namespace engine

#pragma once

#include "engine/io/HttpTransport.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Asynchronous GET requests. The callback always runs on the main thread, from the main-thread
// queue, never inside `get`, also on failure (HTTP_FAILED and an empty body). HTTP answers of any
// status are delivered with their code and body.
class HttpClient {
  public:
    using Headers = std::vector<std::string>;
    using Callback = std::function<void(int code, std::vector<uint8_t> body)>;

    static constexpr size_t DEFAULT_MAX_BODY_SIZE = 1u << 20;
    static constexpr double DEFAULT_CONNECT_TIMEOUT = 10;
    static constexpr double DEFAULT_TOTAL_TIMEOUT = 30;

    static HttpClient* getInstance();
    // Forgets every callback not yet run, and goes back to the libcurl transport and default limits.
    static void reset();

    // Only http:// and https:// URLs are sent; anything else fails.
    void get(const std::string& url, const Headers& headers, Callback callback);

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

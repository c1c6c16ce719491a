#pragma once

#include "engine/io/HttpTransport.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// libcurl on one worker thread that runs every request at once (a multi handle), so a slow answer
// holds no other back. Only http and https, redirects included; timeouts and the body cap come with
// each request. Destroying the transport fails whatever is still in flight and joins the worker.
class CurlHttpTransport : public HttpTransport {
  public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    void send(HttpRequest request, Completion done) override;

  private:
    struct Job;
    void _run();

    std::mutex _mutex;
    std::vector<std::unique_ptr<Job>> _incoming;
    bool _stopping = false;
    void* _multi = nullptr; // CURLM*, kept out of the header
    std::thread _worker;
};

} // namespace engine

#pragma once

#include "engine/io/HttpTransport.h"

#include <cstdint>
#include <map>
#include <string>

namespace platform {

// Requests through the browser's fetch. The answer comes back on the main thread from the
// browser's event loop (a page has no other), at the latest when the total timeout aborts it.
class WebFetchTransport : public engine::HttpTransport {
  public:
    WebFetchTransport();
    ~WebFetchTransport() override;

    void send(engine::HttpRequest request, Completion done) override;

    // From the browser: the answer of request `id` (`code` HTTP_FAILED when none came), its headers
    // as "Name: value" lines.
    static void answer(int id, int code, const uint8_t* body, size_t size, const std::string& headers);

  private:
    static std::map<int, Completion>& _waiting();
    static int _nextId;
};

} // namespace platform

#include "platform/web/WebFetchTransport.h"

#include <emscripten/emscripten.h>

#include <string>

// The page's quarnFetch(id, url, headers "Name: value" lines, body cap, timeout in ms) answers through
// quarn_web_http_done.
EM_JS(void, quarn_page_fetch,
      (int id, const char* url, const char* headers, double maxBody, double timeoutMs),
      { Module.quarnFetch(id, UTF8ToString(url), UTF8ToString(headers), maxBody, timeoutMs); });

extern "C" EMSCRIPTEN_KEEPALIVE void quarn_web_http_done(int id, int code, const uint8_t* body, int size) {
    platform::WebFetchTransport::answer(id, code, body, size > 0 ? static_cast<size_t>(size) : 0);
}

namespace platform {

int WebFetchTransport::_nextId = 1;

std::map<int, WebFetchTransport::Completion>& WebFetchTransport::_waiting() {
    static std::map<int, Completion> waiting;
    return waiting;
}

WebFetchTransport::WebFetchTransport() = default;

// Answers still to come go to the HttpClient's completions, which outlive a transport.
WebFetchTransport::~WebFetchTransport() = default;

void WebFetchTransport::send(engine::HttpRequest request, Completion done) {
    int id = _nextId++;
    _waiting()[id] = std::move(done);
    std::string headers;
    for (const std::string& header : request.headers)
        headers += header + "\n";
    quarn_page_fetch(id, request.url.c_str(), headers.c_str(), static_cast<double>(request.maxBodySize),
                     request.totalTimeout * 1000);
}

void WebFetchTransport::answer(int id, int code, const uint8_t* body, size_t size) {
    auto it = _waiting().find(id);
    if (it == _waiting().end()) return;
    Completion done = std::move(it->second);
    _waiting().erase(it);
    engine::HttpResult result;
    result.code = code;
    if (code != engine::HTTP_FAILED && body) result.body.assign(body, body + size);
    done(std::move(result));
}

} // namespace platform

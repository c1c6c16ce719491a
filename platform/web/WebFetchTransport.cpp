/*
 * Sends HTTP requests with the browser's fetch and routes the answers back to C++ callbacks. send
 * files the completion in a static map under a fresh id and starts the fetch with that id. When
 * the fetch settles, the JavaScript side copies the answer into program memory and calls
 * quarn_web_http_done, which passes it to answer. That takes the completion out of the map, builds
 * the result and runs it.
 */
#include "platform/web/WebFetchTransport.h"

#include <emscripten/emscripten.h>

#include <string>

// fetch with the request's method, headers ("Name: value" lines) and body; the answer's status,
// body and headers come back through quarn_web_http_done. A body over the cap, a network error, an
// abort at the timeout or a body cut short all answer -1.
// clang-format off
EM_JS(void, quarn_web_fetch,
      (int id, const char* method, const char* url, const char* headerText, const uint8_t* body,
       int bodySize, double maxBody, double timeoutMs), {
    const verb = UTF8ToString(method);
    const address = UTF8ToString(url);
    const headers = new Headers();
    UTF8ToString(headerText).split('\n').forEach(line => {
        const colon = line.indexOf(':');
        // The browser sends its own User-Agent (and one set here would cost a preflight).
        if (colon > 0 && line.slice(0, colon).trim().toLowerCase() !== 'user-agent') {
            // Headers.append throws on a name or value it finds invalid; catching it here drops
            // that one header and still sends the request.
            try { headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim()); } catch (e) {}
        }
    });
    const abort = new AbortController();
    const init = {method: verb, headers, cache: 'no-store', credentials: 'omit', signal: abort.signal};
    if (verb !== 'GET' && verb !== 'HEAD' && bodySize > 0) init.body = HEAPU8.slice(body, body + bodySize);
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    const done = (code, bytes, headerLines) => {
        const encoded = new TextEncoder().encode(headerLines);
        const size = bytes ? bytes.length : 0;
        const bodyAt = size ? _malloc(size) : 0;
        const headersAt = _malloc(encoded.length + 1);
        if (size) HEAPU8.set(bytes, bodyAt);
        HEAPU8.set(encoded, headersAt);
        HEAPU8[headersAt + encoded.length] = 0;
        Module['_quarn_web_http_done'](id, code, bodyAt, size, headersAt);
        if (bodyAt) _free(bodyAt);
        _free(headersAt);
    };
    fetch(address, init)
        .then(response => response.arrayBuffer().then(buffer => {
            const bytes = new Uint8Array(buffer);
            if (bytes.length > maxBody) return done(-1, null, "");
            let lines = "";
            response.headers.forEach((value, name) => { lines += name + ': ' + value + '\n'; });
            done(response.status, bytes, lines);
        }))
        .catch(() => done(-1, null, ""))
        .finally(() => clearTimeout(timer));
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void quarn_web_http_done(int id, int code, const uint8_t* body, int size,
                                                         const char* headers) {
    // Both buffers are freed as soon as this returns, so what the result keeps must be copied
    // during the call.
    platform::WebFetchTransport::answer(id, code, body, size > 0 ? static_cast<size_t>(size) : 0,
                                        headers ? headers : "");
}

namespace platform {

// Shared by all transports, as the map is, so two of them cannot wait under the same id.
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
    // The pointers need to hold only for this call: the script copies the strings and slices the
    // body out before it returns. The timeout goes from seconds to milliseconds, so 1.5 becomes
    // 1500.
    quarn_web_fetch(id, request.method.c_str(), request.url.c_str(), headers.c_str(), request.body.data(),
                    static_cast<int>(request.body.size()), static_cast<double>(request.maxBodySize),
                    request.totalTimeout * 1000);
}

void WebFetchTransport::answer(int id, int code, const uint8_t* body, size_t size,
                               const std::string& headers) {
    auto it = _waiting().find(id);
    // An id that was already answered is no longer in the map, so a repeated answer is ignored.
    if (it == _waiting().end()) return;
    // Taken out and erased before it runs, so a completion may call send again and change the map
    // without harm.
    Completion done = std::move(it->second);
    _waiting().erase(it);
    engine::HttpResult result;
    result.code = code;
    if (code != engine::HTTP_FAILED) {
        if (body) result.body.assign(body, body + size);
        size_t start = 0;
        // Splits at line ends and skips empty lines. For "a: 1\nb: 2\n" the first end is 4 and
        // start moves to 5; the second end is 9 and start becomes 10, the size, which stops the
        // loop.
        while (start < headers.size()) {
            size_t end = headers.find('\n', start);
            if (end == std::string::npos) end = headers.size();
            if (end > start) result.headers.push_back(headers.substr(start, end - start));
            start = end + 1;
        }
    }
    done(std::move(result));
}

} // namespace platform

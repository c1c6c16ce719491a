/*
 * Sends HTTP requests through a replaceable transport and delivers the answers through
 * MainThreadQueue. send stamps a request with the client's limits and the current generation, then
 * wraps the callback in a completion that checks the answer and posts it. The posted task compares
 * generations again, which is how cancelAll silences requests already on their way. Settings and
 * transport are guarded by _mutex, while the generation and pending count have their own lock in
 * Shared, which completions keep alive.
 */
#include "engine/io/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#ifndef __EMSCRIPTEN__
#include "engine/io/CurlHttpTransport.h"
#endif

#include <algorithm>
#include <atomic>
#include <cctype>

namespace engine {

// What outlives the client's settings: the generation that cancelling bumps, and the count of
// callbacks still to run. Queued deliveries hold it, so they never touch a dead object.
struct HttpClient::Shared {
    std::mutex mutex;
    uint64_t generation = 0;
    size_t pending = 0;
};

namespace {

// Only text is lower-cased, so prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

} // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

HttpClient::HttpClient() : _shared(std::make_shared<Shared>()) {
    // Build the queue first so it is destroyed after us: a transport torn down at exit still posts
    // its abandoned answers.
    MainThreadQueue::getInstance();
}

void HttpClient::reset() {
    HttpClient* client = getInstance();
    // Cancelling comes first, so that failures the old transport reports while it is torn down
    // carry an outdated generation and reach no callback.
    client->cancelAll();
    std::shared_ptr<HttpTransport> old;
    {
        std::lock_guard lock(client->_mutex);
        old = std::move(client->_transport);
        client->_maxBodySize = DEFAULT_MAX_BODY_SIZE;
        client->_connectTimeout = DEFAULT_CONNECT_TIMEOUT;
        client->_totalTimeout = DEFAULT_TOTAL_TIMEOUT;
    }
    // The old transport (maybe a worker thread) goes away outside the lock.
    old.reset();
}

bool HttpClient::isAllowedUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        if (startsWithNoCase(url, scheme) && url.size() > std::char_traits<char>::length(scheme)) return true;
    }
    return false;
}

void HttpClient::get(const std::string& url, const Headers& headers, Callback callback) {
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    send(std::move(request), [callback = std::move(callback)](HttpResult result) {
        if (callback) callback(result.code, std::move(result.body));
    });
}

void HttpClient::send(HttpRequest request, ResultCallback callback) {
    std::shared_ptr<HttpTransport> transport;
    uint64_t generation;
    {
        std::lock_guard lock(_mutex);
        // Limits already present in the request are overwritten by the client's settings.
        request.maxBodySize = _maxBodySize;
        request.connectTimeout = _connectTimeout;
        request.totalTimeout = _totalTimeout;
#ifndef __EMSCRIPTEN__
        if (!_transport) _transport = std::make_shared<CurlHttpTransport>();
#endif
        transport = _transport;
    }
    {
        std::lock_guard lock(_shared->mutex);
        // Taken together with the count under one lock, so a concurrent cancelAll falls wholly
        // before or after this request.
        generation = _shared->generation;
        ++_shared->pending;
    }

    std::shared_ptr<Shared> shared = _shared;
    size_t cap = request.maxBodySize;
    std::string url = request.url;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // The transport may call this from a thread of its own. It touches just its captures and the
    // queue, not the client.
    auto done = [shared, generation, cap, url, answered,
                 callback = std::move(callback)](HttpResult result) mutable {
        if (answered->exchange(true)) return; // a transport answering twice is ignored
        // Replaces a failed answer with a default one, so nothing else the transport filled in
        // reaches the callback.
        if (result.code == HTTP_FAILED) result = HttpResult{};
        if (result.body.size() > cap) {
            log("HttpClient: answer of %s is larger than %zu bytes", url.c_str(), cap);
            result = HttpResult{};
        }
        MainThreadQueue::getInstance().post(
            [shared, generation, callback = std::move(callback), result = std::move(result)]() mutable {
                {
                    std::lock_guard lock(shared->mutex);
                    // cancelAll has already set the count to zero. Decrementing here would wrap it
                    // around or take away from a newer request.
                    if (shared->generation != generation) return;
                    --shared->pending;
                }
                // Runs after the lock is released, so the callback may send again, cancel or ask
                // for the pending count.
                if (callback) callback(std::move(result));
            });
    };

    // Refusals also go through done: the callback arrives by the queue as for a real answer, not
    // from inside send, and the pending count is settled.
    if (!isAllowedUrl(url)) {
        log("HttpClient: refusing URL %s", url.c_str());
        done(HttpResult{});
        return;
    }
    if (!isHttpMethod(request.method)) {
        log("HttpClient: refusing method %s", request.method.c_str());
        done(HttpResult{});
        return;
    }
    for (const std::string& header : request.headers) {
        // A line break would let a value start a header of its own.
        if (header.find_first_of("\r\n") != std::string::npos || header.find(':') == std::string::npos) {
            log("HttpClient: refusing a malformed header for %s", url.c_str());
            done(HttpResult{});
            return;
        }
    }
    if (!transport) {
        // A host without a default transport (the page) that set none: the request fails.
        log("HttpClient: no transport for %s", url.c_str());
        done(HttpResult{});
        return;
    }
    transport->send(std::move(request), std::move(done));
}

void HttpClient::setTransport(std::shared_ptr<HttpTransport> transport) {
    // Declared outside the locked block so that the old transport, whose destructor may join a
    // thread, is released after the unlock. Its requests are not cancelled here.
    std::shared_ptr<HttpTransport> old;
    {
        std::lock_guard lock(_mutex);
        old = std::move(_transport);
        _transport = std::move(transport);
    }
}

std::shared_ptr<HttpTransport> HttpClient::getTransport() {
    std::lock_guard lock(_mutex);
#ifndef __EMSCRIPTEN__
    if (!_transport) _transport = std::make_shared<CurlHttpTransport>();
#endif
    return _transport;
}

void HttpClient::setMaxBodySize(size_t bytes) {
    std::lock_guard lock(_mutex);
    _maxBodySize = bytes;
}

size_t HttpClient::getMaxBodySize() const {
    std::lock_guard lock(_mutex);
    return _maxBodySize;
}

void HttpClient::setTimeouts(double connectSeconds, double totalSeconds) {
    std::lock_guard lock(_mutex);
    // Zero and negative values are raised to one millisecond.
    _connectTimeout = std::max(0.001, connectSeconds);
    _totalTimeout = std::max(0.001, totalSeconds);
}

// A request counts until its queued delivery runs, so one that was answered but not yet delivered
// is still pending.
size_t HttpClient::getPendingCount() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->pending;
}

// The transport is not told and keeps working. A request sent at generation 3 finds 4 at delivery
// and is dropped without its callback being called.
void HttpClient::cancelAll() {
    std::lock_guard lock(_shared->mutex);
    ++_shared->generation;
    _shared->pending = 0;
}

} // namespace engine

/*
 * Answers HTTP requests from prepared replies and a clock that moves only in `advance`. `send`
 * records the request, picks a reply and either completes it on the spot or parks it in the
 * waiting list, which `advance` and `answerAll` drain through `_answer`. One mutex guards the
 * scripts, the clock and the lists. It is released before a handler or completion runs, so these
 * may call back into the transport without deadlock.
 */
#include "engine/io/ScriptedHttpTransport.h"

#include <algorithm>
#include <iterator>

namespace engine {

ScriptedHttpTransport::Reply ScriptedHttpTransport::text(int code, const std::string& body, double delay) {
    return Reply{code, std::vector<uint8_t>(body.begin(), body.end()), delay, {}};
}

namespace {

std::string methodKey(const std::string& method, const std::string& url) {
    return method + " " + url;
}

HttpResult resultOf(ScriptedHttpTransport::Reply reply) {
    // Drops whatever body and headers the reply holds, keeping the rule that a failed result
    // carries neither.
    if (reply.code == HTTP_FAILED) return HttpResult{};
    return HttpResult{reply.code, std::move(reply.body), std::move(reply.headers)};
}

} // namespace

void ScriptedHttpTransport::script(const std::string& url, Reply reply) {
    std::lock_guard lock(_mutex);
    _scripts[url].push_back(std::move(reply));
}

void ScriptedHttpTransport::script(const std::string& method, const std::string& url, Reply reply) {
    std::lock_guard lock(_mutex);
    _scripts[methodKey(method, url)].push_back(std::move(reply));
}

void ScriptedHttpTransport::setHandler(Handler handler) {
    std::lock_guard lock(_mutex);
    _handler = std::move(handler);
}

// The caller must hold the mutex. The front reply is copied and removed only while another follows
// it, so a list of A, B answers A, B, B and so on.
bool ScriptedHttpTransport::_takeScripted(const std::string& key, Reply& reply) {
    auto found = _scripts.find(key);
    if (found == _scripts.end() || found->second.empty()) return false;
    std::vector<Reply>& replies = found->second;
    reply = replies.front();
    if (replies.size() > 1) replies.erase(replies.begin());
    return true;
}

void ScriptedHttpTransport::setFallback(Reply reply) {
    std::lock_guard lock(_mutex);
    _fallback = std::move(reply);
}

void ScriptedHttpTransport::send(HttpRequest request, Completion done) {
    Reply reply;
    bool scripted;
    Handler handler;
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(request);
        // The short circuit matters: a hit on the method's own list leaves the URL's general list
        // unconsumed.
        scripted =
            _takeScripted(methodKey(request.method, request.url), reply) || _takeScripted(request.url, reply);
        if (!scripted) handler = _handler;
    }
    if (!scripted) {
        std::optional<Reply> handled;
        if (handler) handled = handler(request);
        std::lock_guard lock(_mutex);
        reply = handled ? std::move(*handled) : _fallback;
    }
    if (reply.delay > 0) {
        std::lock_guard lock(_mutex);
        // The due time is absolute: sent at clock 2 with a delay of 3, a request falls due at 5. A
        // HELD delay gives infinity, which a finite clock never reaches.
        _waiting.push_back(Waiting{_now + reply.delay, _sent++, std::move(reply), std::move(done)});
        return;
    }
    // Answering at once, like a transport whose answer beats the return of send.
    done(resultOf(std::move(reply)));
}

void ScriptedHttpTransport::advance(double seconds) {
    std::vector<Waiting> due;
    {
        std::lock_guard lock(_mutex);
        if (seconds > 0) _now += seconds;
        // Gathers the due entries at the tail so they can be moved out. At clock 5, entries due at
        // 3, 5 and 8 leave only the last one waiting.
        auto split = std::stable_partition(_waiting.begin(), _waiting.end(),
                                           [this](const Waiting& w) { return w.due > _now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(_waiting.end()));
        _waiting.erase(split, _waiting.end());
    }
    _answer(std::move(due));
}

void ScriptedHttpTransport::answerAll() {
    std::vector<Waiting> due;
    {
        std::lock_guard lock(_mutex);
        // Delayed requests sent by a completion land in the emptied list and wait for a later
        // call.
        due.swap(_waiting);
    }
    _answer(std::move(due));
}

void ScriptedHttpTransport::_answer(std::vector<Waiting> due) {
    // Held requests share an infinite due time, so they compare equal there and go out in send
    // order.
    std::stable_sort(due.begin(), due.end(), [](const Waiting& a, const Waiting& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Waiting& w : due)
        w.done(resultOf(std::move(w.reply)));
}

size_t ScriptedHttpTransport::waitingCount() const {
    std::lock_guard lock(_mutex);
    return _waiting.size();
}

std::vector<HttpRequest> ScriptedHttpTransport::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

} // namespace engine

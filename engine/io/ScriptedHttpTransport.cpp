#include "engine/io/ScriptedHttpTransport.h"

#include <algorithm>
#include <iterator>

namespace engine {

ScriptedHttpTransport::Reply ScriptedHttpTransport::text(int code, const std::string& body, double delay) {
    return Reply{code, std::vector<uint8_t>(body.begin(), body.end()), delay};
}

void ScriptedHttpTransport::script(const std::string& url, Reply reply) {
    std::lock_guard lock(_mutex);
    _scripts[url].push_back(std::move(reply));
}

void ScriptedHttpTransport::setFallback(Reply reply) {
    std::lock_guard lock(_mutex);
    _fallback = std::move(reply);
}

void ScriptedHttpTransport::send(HttpRequest request, Completion done) {
    Reply reply;
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(request);
        auto found = _scripts.find(request.url);
        if (found == _scripts.end() || found->second.empty()) {
            reply = _fallback;
        } else {
            std::vector<Reply>& replies = found->second;
            reply = replies.front();
            if (replies.size() > 1) replies.erase(replies.begin());
        }
        if (reply.delay > 0) {
            _waiting.push_back(Waiting{_now + reply.delay, _sent++, std::move(reply), std::move(done)});
            return;
        }
    }
    // Answering at once, like a transport whose answer beats the return of send.
    done(HttpResult{reply.code, std::move(reply.body)});
}

void ScriptedHttpTransport::advance(double seconds) {
    std::vector<Waiting> due;
    {
        std::lock_guard lock(_mutex);
        if (seconds > 0) _now += seconds;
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
        due.swap(_waiting);
    }
    _answer(std::move(due));
}

void ScriptedHttpTransport::_answer(std::vector<Waiting> due) {
    std::stable_sort(due.begin(), due.end(), [](const Waiting& a, const Waiting& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Waiting& w : due)
        w.done(HttpResult{w.reply.code, std::move(w.reply.body)});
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

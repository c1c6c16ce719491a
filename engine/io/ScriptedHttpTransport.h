#pragma once

#include "engine/io/HttpTransport.h"

#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// A transport for tests and offline runs: answers come from a script instead of the network.
// Each URL has a list of replies used in order (the last one keeps answering). A reply with no delay
// answers inside `send`; a delayed one waits until `advance` has moved past its delay, so answers can
// be made to arrive in any order. Every request is recorded.
class ScriptedHttpTransport : public HttpTransport {
  public:
    static constexpr double HELD = std::numeric_limits<double>::infinity(); // only answerAll() answers

    struct Reply {
        int code = 200;
        std::vector<uint8_t> body;
        double delay = 0;
    };
    static Reply text(int code, const std::string& body, double delay = 0);
    static Reply failure(double delay = 0) { return Reply{HTTP_FAILED, {}, delay}; }

    void script(const std::string& url, Reply reply);
    // Used for URLs without a script; a network failure unless set.
    void setFallback(Reply reply);

    void send(HttpRequest request, Completion done) override;

    // Lets `seconds` pass: answers every waiting request now due, earliest due first, then in send order.
    void advance(double seconds);
    // Answers everything still waiting, held requests included.
    void answerAll();

    size_t waitingCount() const;
    std::vector<HttpRequest> requests() const;

  private:
    struct Waiting {
        double due;
        uint64_t order;
        Reply reply;
        Completion done;
    };
    void _answer(std::vector<Waiting> due);

    mutable std::mutex _mutex;
    std::map<std::string, std::vector<Reply>> _scripts;
    Reply _fallback = failure();
    std::vector<Waiting> _waiting;
    std::vector<HttpRequest> _requests;
    double _now = 0;
    uint64_t _sent = 0;
};

} // namespace engine

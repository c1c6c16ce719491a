#pragma once

#include "engine/io/HttpTransport.h"

#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A transport for tests and offline runs: answers come from a script instead of the network.
// Each URL (or method and URL) has a list of replies used in order (the last one keeps answering);
// a URL without one goes to the handler, when set, then to the fallback. A reply with no delay
// answers inside `send`; a delayed one waits until `advance` has moved past its delay, so answers can
// be made to arrive in any order. Every request is recorded.
class ScriptedHttpTransport : public HttpTransport {
  public:
    static constexpr double HELD = std::numeric_limits<double>::infinity(); // only answerAll() answers

    struct Reply {
        int code = 200;
        std::vector<uint8_t> body;
        double delay = 0;
        std::vector<std::string> headers; // "Name: value"
    };
    // Answers what no script holds; nullopt passes the request on to the fallback.
    using Handler = std::function<std::optional<Reply>(const HttpRequest&)>;

    static Reply text(int code, const std::string& body, double delay = 0);
    static Reply failure(double delay = 0) { return Reply{HTTP_FAILED, {}, delay, {}}; }

    // Any method.
    void script(const std::string& url, Reply reply);
    // Only this method; comes before the URL's own script.
    void script(const std::string& method, const std::string& url, Reply reply);
    // Called on the sending thread, outside the transport's lock.
    void setHandler(Handler handler);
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
    bool _takeScripted(const std::string& key, Reply& reply);

    std::map<std::string, std::vector<Reply>> _scripts;
    Handler _handler;
    Reply _fallback = failure();
    std::vector<Waiting> _waiting;
    std::vector<HttpRequest> _requests;
    double _now = 0;
    uint64_t _sent = 0;
};

} // namespace engine

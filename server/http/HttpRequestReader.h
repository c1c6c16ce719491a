#pragma once

#include "server/http/HttpMessage.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Reads requests from the bytes of one connection, one after the other, without a socket: the
// server feeds what it receives, and so can a test or a fuzzer. Pipelined bytes past the end of
// a request stay buffered for the next one.
class HttpRequestReader {
  public:
    enum class Step {
        MORE,   // needs more bytes
        HEAD,   // the head is read: request() holds it without its body; call LimitBody
        DONE,   // a whole request: Take() it
        FAILED, // the bytes are not a request this server reads: answer failureStatus() and close
    };

    explicit HttpRequestReader(size_t maxHeadBytes);
    ~HttpRequestReader();
    HttpRequestReader(const HttpRequestReader&) = delete;
    HttpRequestReader& operator=(const HttpRequestReader&) = delete;

    // Adds bytes to the buffer and reads on as far as they go.
    Step Feed(std::string_view bytes);
    // After HEAD: the body may have up to maxBytes (413 past it); reads on.
    Step LimitBody(size_t maxBytes);
    // After DONE: the request; starts the next one on whatever is buffered.
    HttpRequest Take();
    // Reads on over what is buffered (after Take, for a pipelined request).
    Step Resume();

    // Valid from HEAD on.
    const HttpRequest& request() const { return _request; }
    const std::string& target() const { return _target; } // as sent
    bool headOnly() const { return _headOnly; }           // a HEAD request: answer without body
    bool keepAlive() const { return _keepAlive; }
    // The client waits for "100 Continue" before it sends its body.
    bool expectsContinue() const { return _expectsContinue; }

    // No byte of a next request has arrived.
    bool idle() const { return _buffer.empty() && !_started; }
    // How far the current request has come, for deciding what may be closed to make room.
    bool headDone() const { return _headDone; }

    int failureStatus() const { return _failureStatus; }
    const std::string& failureNote() const { return _failureNote; }

  private:
    struct Parser;
    Step _Advance();
    Step _Fail(int status, std::string note);
    bool _ReadHead();

    size_t _maxHeadBytes;
    std::unique_ptr<Parser> _parser;
    std::string _buffer;
    Step _step = Step::MORE;
    bool _started = false;
    bool _headDone = false;
    size_t _headBytes = 0; // of the current request's head, taken by the parser so far
    bool _bodyLimited = false;
    HttpRequest _request;
    std::string _target;
    bool _headOnly = false;
    bool _keepAlive = true;
    bool _expectsContinue = false;
    int _failureStatus = 0;
    std::string _failureNote;
};

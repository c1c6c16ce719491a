// Request bytes from the network into the server's request reader, as the server drives it: the
// same bytes read whole and in pieces give the same requests, every refusal is one of the
// reader's statuses, and what reaches a handler is well formed. The first two bytes choose the
// piece size and the body bound.
#include "server/http/HttpAnswerText.h"
#include "server/http/HttpRequestReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t HEAD_LIMIT = 1024;

struct Read {
    std::vector<HttpRequest> requests;
    int failure = 0;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckRequest(const HttpRequest& request, size_t bodyLimit) {
    Check(!request.method.empty() && request.method != "HEAD");
    Check(request.path == "*" || (!request.path.empty() && request.path.front() == '/'));
    Check(request.body.size() <= bodyLimit);
    for (const auto& [name, value] : request.headers) {
        Check(!name.empty());
        for (char c : name)
            Check(!(c >= 'A' && c <= 'Z') && c != ':' && c != '\r' && c != '\n');
        Check(value.find_first_of("\r\n") == std::string::npos);
    }
    // Whatever a handler echoes into its answer's head cannot add a line to it.
    HttpResponse echo;
    echo.headers = {{"X-Path", request.path}, {"X-Query", request.query}};
    echo.contentType = request.Header("content-type");
    echo.body = request.body;
    std::string text = http::AnswerText(echo, false, false);
    size_t headEnd = text.find("\r\n\r\n");
    Check(headEnd != std::string::npos && text.size() == headEnd + 4 + echo.body.size());
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at < headEnd; at = text.find("\r\n", at + 2))
        ++lines;
    Check(lines <= 5); // status, type, length, two echoes, connection: at most five breaks before the end
}

Read ReadAll(std::string_view bytes, size_t piece, size_t bodyLimit) {
    HttpRequestReader reader(HEAD_LIMIT);
    Read read;
    using Step = HttpRequestReader::Step;
    Step step = Step::MORE;
    for (size_t at = 0; at < bytes.size() && step != Step::FAILED;) {
        size_t take = std::min(piece, bytes.size() - at);
        step = reader.Feed(bytes.substr(at, take));
        at += take;
        for (;;) {
            if (step == Step::HEAD) {
                step = reader.LimitBody(bodyLimit);
            } else if (step == Step::DONE) {
                read.requests.push_back(reader.Take());
                CheckRequest(read.requests.back(), bodyLimit);
                step = reader.Resume();
            } else {
                break;
            }
        }
    }
    if (step == Step::FAILED) {
        read.failure = reader.failureStatus();
        Check(read.failure == 400 || read.failure == 413 || read.failure == 431);
    }
    return read;
}

bool Same(const HttpRequest& a, const HttpRequest& b) {
    return a.method == b.method && a.path == b.path && a.query == b.query && a.headers == b.headers &&
           a.body == b.body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = 1 + data[0] % 64;
    const size_t bodyLimit = static_cast<size_t>(data[1]) * 16;
    std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    Read whole = ReadAll(bytes, bytes.size() + 1, bodyLimit);
    Read pieces = ReadAll(bytes, piece, bodyLimit);
    // A malformed line may be refused as soon as it is seen or only once it is complete, and a
    // head over the bound for its size before its content: one reading may still wait where the
    // other refused, or refuse for another reason, but none may read a different request.
    Check(whole.requests.size() == pieces.requests.size());
    Check(whole.failure == pieces.failure || whole.failure == 0 || pieces.failure == 0 ||
          whole.failure == 431 || pieces.failure == 431);
    for (size_t i = 0; i < whole.requests.size(); ++i)
        Check(Same(whole.requests[i], pieces.requests[i]));
    return 0;
}

// The one place that parses HTTP: the network library's request parser, driven from a buffer.
#include "server/http/HttpRequestReader.h"

#include "server/http/HttpQuery.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>

namespace beasthttp = boost::beast::http;

// Keeps the network library's types out of the header, which only declares this struct.
struct HttpRequestReader::Parser {
    beasthttp::request_parser<beasthttp::string_body> parser;
};

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The prefix must be given in lower case, since only the text is lowered.
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// A Host value as a client sends it: a name or address with an optional port, nothing else.
bool GoodHost(std::string_view host) {
    if (host.empty()) return false;
    for (unsigned char c : host) {
        // Brackets and colons let "[::1]:8080" pass; a space, '/', '@' or ',' does not.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_' || c == ':' || c == '[' || c == ']' || c == '%' || c == '~';
        if (!ok) return false;
    }
    return true;
}

} // namespace

HttpRequestReader::HttpRequestReader(size_t maxHeadBytes) : _maxHeadBytes(maxHeadBytes) {}

// Defined here because destroying the unique_ptr needs Parser to be complete.
HttpRequestReader::~HttpRequestReader() = default;

HttpRequestReader::Step HttpRequestReader::Feed(std::string_view bytes) {
    if (_step == Step::FAILED) return _step;
    // Remembered apart from the buffer, since the parser may take every byte and leave the buffer
    // empty in mid-request.
    if (!bytes.empty()) _started = true;
    _buffer.append(bytes);
    return _Advance();
}

HttpRequestReader::Step HttpRequestReader::Resume() {
    return _Advance();
}

HttpRequestReader::Step HttpRequestReader::LimitBody(size_t maxBytes) {
    if (_step != Step::HEAD) return _step;
    auto& parser = _parser->parser;
    // A declared length is refused before any of the body is parsed; a chunked body declares none,
    // so the parser's own limit catches it as it arrives.
    if (auto length = parser.content_length(); length && *length > maxBytes)
        return _Fail(413, "body of " + std::to_string(*length) + " bytes over " + std::to_string(maxBytes));
    parser.body_limit(static_cast<std::uint64_t>(maxBytes));
    // Eager was off only so that parsing stopped at the end of the head; with the bound set, the
    // body may be read in one go.
    parser.eager(true);
    _bodyLimited = true;
    _step = Step::MORE;
    return _Advance();
}

// Everything about the current request is reset here, so headOnly, keepAlive and target must be
// read before the call.
HttpRequest HttpRequestReader::Take() {
    HttpRequest request = std::move(_request);
    if (_step == Step::DONE) request.body = std::move(_parser->parser.release().body());
    _parser.reset();
    _request = HttpRequest();
    _target.clear();
    _headOnly = false;
    _keepAlive = true;
    _expectsContinue = false;
    _headDone = false;
    _headBytes = 0;
    _bodyLimited = false;
    // Bytes already buffered belong to the next request, so the reader is not idle when there are
    // some.
    _started = !_buffer.empty();
    _step = Step::MORE;
    return request;
}

HttpRequestReader::Step HttpRequestReader::_Fail(int status, std::string note) {
    _failureStatus = status;
    _failureNote = std::move(note);
    // After a failure the place where a next request would begin is unknown, so the rest is thrown
    // away.
    _buffer.clear();
    return _step = Step::FAILED;
}

HttpRequestReader::Step HttpRequestReader::_Advance() {
    if (_step == Step::FAILED || _step == Step::DONE) return _step;
    // Bytes fed before LimitBody is called only pile up in the buffer.
    if (_headDone && !_bodyLimited) return _step = Step::HEAD;
    if (!_parser) {
        _parser = std::make_unique<Parser>();
        auto& parser = _parser->parser;
        parser.header_limit(static_cast<std::uint32_t>(std::min<size_t>(_maxHeadBytes, UINT32_MAX)));
        // The body's bound depends on the route, known once the head is read (LimitBody).
        parser.body_limit(boost::none);
        parser.eager(false);
    }
    auto& parser = _parser->parser;
    while (!parser.is_done()) {
        if (_buffer.empty()) return _step = Step::MORE;
        boost::beast::error_code error;
        // Asked before put, which may finish the head in this very call.
        const bool inHead = !parser.is_header_done();
        size_t used = parser.put(boost::asio::buffer(_buffer.data(), _buffer.size()), error);
        _buffer.erase(0, used);
        // The parser bounds the request line and the fields each on their own: the bound here is
        // the whole head's, however its bytes arrive.
        if (inHead) _headBytes += used;
        if (error == beasthttp::error::need_more) {
            // Bytes the parser has not taken count too: with a limit of 8192, 6000 taken and 2500
            // waiting make 8500 and fail.
            if (!parser.is_header_done() && _headBytes + _buffer.size() > _maxHeadBytes)
                return _Fail(431, "head too large");
            return _step = Step::MORE;
        }
        if (error == beasthttp::error::header_limit) return _Fail(431, "head too large");
        if (error == beasthttp::error::body_limit) return _Fail(413, "body too large");
        if (error) return _Fail(400, error.message());
        if (parser.is_header_done() && !_headDone) {
            // A head that arrives whole does not go through the need_more check above, so its size
            // is checked here as well.
            if (_headBytes > _maxHeadBytes) return _Fail(431, "head too large");
            _headDone = true;
            if (!_ReadHead()) return _step;
            return _step = Step::HEAD;
        }
        // With neither progress nor an error the loop would spin, so it waits for more bytes.
        if (used == 0) return _step = Step::MORE;
    }
    return _step = Step::DONE;
}

bool HttpRequestReader::_ReadHead() {
    const auto& message = _parser->parser.get();
    const unsigned version = message.version();
    // The library gives the version as major times ten plus minor, so 11 is HTTP/1.1.
    if (version != 10 && version != 11) {
        _Fail(400, "not HTTP/1.0 or HTTP/1.1");
        return false;
    }
    HttpRequest request;
    request.method = std::string(message.method_string());
    _headOnly = request.method == "HEAD";
    if (_headOnly) request.method = "GET";
    size_t hosts = 0;
    std::string host;
    for (const auto& field : message) {
        std::string name = Lower(field.name_string());
        if (name == "host") {
            ++hosts;
            host = std::string(field.value());
        }
        request.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    // Every HTTP/1.1 request names its host, once; a second or a malformed one is refused.
    if (hosts > 1 || (hosts == 0 && version == 11) || (hosts == 1 && !GoodHost(host))) {
        _Fail(400, hosts == 0 ? "no Host" : "bad Host");
        return false;
    }

    _target = std::string(message.target());
    std::string_view target = _target;
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
        // A full URL (as proxies send it): the path is what follows the authority.
        target.remove_prefix(target.find("//") + 2);
        size_t slash = target.find_first_of("/?");
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
        if (!target.empty() && target.front() == '?') {
            request.path = "/";
            request.query = std::string(target.substr(1));
            target = {};
        }
    } else if (target == "*") {
        if (request.method != "OPTIONS") {
            _Fail(400, "'*' target outside OPTIONS");
            return false;
        }
        request.path = "*";
        target = {};
    } else if (target.empty() || target.front() != '/') {
        _Fail(400, "malformed target");
        return false;
    }
    if (!target.empty()) {
        size_t question = target.find('?');
        // The split at '?' comes before decoding, so an encoded %3F stays part of the path; '+' is
        // left alone.
        request.path = http::Decode(target.substr(0, question), false);
        if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    }
    _keepAlive = _parser->parser.keep_alive();
    // A request that announces no body has nothing to hold back, so it is not sent a 100 Continue.
    _expectsContinue = version == 11 && Lower(message[beasthttp::field::expect]) == "100-continue" &&
                       (_parser->parser.chunked() || _parser->parser.content_length().value_or(0) > 0);
    _request = std::move(request);
    return true;
}

/*
 * Drives the HTTP request reader with literal request texts and checks the requests it yields, or
 * the status it refuses them with. Most tests go through ReadAll, which plays the part of a
 * connection: it feeds bytes, sets the body limit when a head is complete, takes each finished
 * request and resumes for the next. The same texts are fed whole and in small pieces, since the
 * result must not depend on where the bytes are split. The last test calls the reader step by
 * step, because it is about what happens between head and body.
 */
#include "server/http/HttpRequestReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Step = HttpRequestReader::Step;

constexpr size_t HEAD_LIMIT = 8192;
// Small on purpose, so that a body of 65 bytes is already one too many.
constexpr size_t BODY_LIMIT = 64;

// The vectors run in parallel: index i in each belongs to the same request. A failure of 0 means
// that nothing was refused.
struct Outcome {
    std::vector<HttpRequest> requests;
    std::vector<bool> headOnly;
    std::vector<bool> keepAlive;
    std::vector<std::string> targets;
    int failure = 0;
    bool continued = false; // a request waited for "100 Continue"
};

// Feeds text in pieces of `piece` bytes (all at once when 0) and takes every request.
Outcome ReadAll(const std::string& text, size_t piece = 0, size_t bodyLimit = BODY_LIMIT) {
    HttpRequestReader reader(HEAD_LIMIT);
    Outcome outcome;
    size_t at = 0;
    Step step = Step::MORE;
    // One piece may complete several requests, so this goes on until the reader wants more bytes
    // or has failed. A finished head needs its body limit before the reader can go on, and Resume
    // may at once report the next head from bytes already fed.
    auto settle = [&] {
        for (;;) {
            if (step == Step::HEAD) {
                step = reader.LimitBody(bodyLimit);
                if (step == Step::MORE && reader.expectsContinue()) outcome.continued = true;
            } else if (step == Step::DONE) {
                // These three are read before Take hands the request over and Resume moves on to
                // the next one.
                outcome.headOnly.push_back(reader.headOnly());
                outcome.keepAlive.push_back(reader.keepAlive());
                outcome.targets.push_back(reader.target());
                outcome.requests.push_back(reader.Take());
                step = reader.Resume();
            } else {
                return;
            }
        }
    };
    // Nothing more is fed after a failure, so the outcome keeps the first status and the requests
    // completed before it.
    while (at < text.size() && step != Step::FAILED) {
        size_t take = piece == 0 ? text.size() : std::min(piece, text.size() - at);
        step = reader.Feed(std::string_view(text).substr(at, take));
        at += take;
        settle();
    }
    if (step == Step::FAILED) outcome.failure = reader.failureStatus();
    return outcome;
}

TEST(HttpRequestReader, ReadsRequestsWhateverPiecesTheyArriveIn) {
    // Four requests back to back, as a client sends them without waiting: one without a body, one
    // with a length, one in chunks and a HEAD that closes the connection.
    const std::string text = "GET /kelvaro/q%72n/config?_ID_ADS=2&a+b=c%20d HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "X-Thing: one\r\nx-thing: two\r\n\r\n"
                             "POST /v1/events HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nhello"
                             "PUT /v1/me/saves/a HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"
                             "HEAD / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
    // 0 feeds everything at once, 1 splits at every possible place, and 7 and 100 cut across lines
    // and requests.
    for (size_t piece : {0, 1, 7, 100}) {
        Outcome outcome = ReadAll(text, piece);
        ASSERT_EQ(outcome.failure, 0) << piece;
        ASSERT_EQ(outcome.requests.size(), 4u) << piece;
        const HttpRequest& get = outcome.requests[0];
        EXPECT_EQ(get.method, "GET");
        // The path is decoded, so %72 becomes r, while the query keeps its escapes and plus signs
        // for whoever parses it.
        EXPECT_EQ(get.path, "/kelvaro/qrn/config");
        EXPECT_EQ(get.query, "_ID_ADS=2&a+b=c%20d");
        EXPECT_EQ(get.Header("x-thing"), "one");
        // The repeated field stays as two entries beside Host, and Header finds the first one
        // whatever the case of its name.
        ASSERT_EQ(get.headers.size(), 3u);
        EXPECT_EQ(get.headers[2].first, "x-thing");
        // The target stays as it was sent, escapes and query included.
        EXPECT_EQ(outcome.targets[0], "/kelvaro/q%72n/config?_ID_ADS=2&a+b=c%20d");
        EXPECT_EQ(outcome.requests[1].body, "hello");
        EXPECT_EQ(outcome.requests[2].method, "PUT");
        EXPECT_EQ(outcome.requests[2].body, "abcde");
        // HEAD reaches handlers as GET; the reader remembers to leave the body out.
        EXPECT_EQ(outcome.requests[3].method, "GET");
        EXPECT_EQ(outcome.headOnly, (std::vector<bool>{false, false, false, true}));
        EXPECT_EQ(outcome.keepAlive, (std::vector<bool>{true, true, true, false}));
    }
}

TEST(HttpRequestReader, ReducesTargetsToTheirPath) {
    struct Case {
        std::string line;
        std::string path;
        std::string query;
    };
    // A full address loses its scheme and host, with the scheme in either case, and an empty path
    // becomes "/". An escaped slash is decoded like any other character, and a bare "?" gives an
    // empty query.
    const Case cases[] = {
        {"GET http://127.0.0.1:8080/kelvaro/qrn/config?_ID_ADS=1 HTTP/1.1", "/kelvaro/qrn/config",
         "_ID_ADS=1"},
        {"GET HTTPS://example.org HTTP/1.1", "/", ""},
        {"GET http://example.org?x=1 HTTP/1.1", "/", "x=1"},
        {"GET /a%2Fb%20c HTTP/1.1", "/a/b c", ""},
        {"OPTIONS * HTTP/1.1", "*", ""},
        {"GET /? HTTP/1.1", "/", ""},
    };
    for (const Case& c : cases) {
        Outcome outcome = ReadAll(c.line + "\r\nHost: a\r\n\r\n");
        ASSERT_EQ(outcome.requests.size(), 1u) << c.line << " failed with " << outcome.failure;
        EXPECT_EQ(outcome.requests[0].path, c.path) << c.line;
        EXPECT_EQ(outcome.requests[0].query, c.query) << c.line;
    }
}

TEST(HttpRequestReader, RefusesWhatIsNotARequestWithItsStatus) {
    struct Case {
        std::string text;
        int status;
    };
    // As long as the whole head limit, so any request containing it is over the bound.
    const std::string big(HEAD_LIMIT, 'x');
    // A length that is negative or too big for 64 bits counts as malformed, 400, and not as too
    // large, 413. A length together with chunks is refused as well, since the two could disagree
    // about where the body ends. The long line without an end must fail as soon as it passes the
    // limit, as its end may never come. The chunk size 41 is hexadecimal for 65, one over the body
    // limit.
    const Case cases[] = {
        {"GET\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\nHost: a\r\n\r\n", 400},
        {"GET / x HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET /a\x01 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"GET relative HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"GET * HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        // The host: named once in HTTP/1.1, well formed.
        {"GET / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a b\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a/b\r\n\r\n", 400},
        // Too large a head, complete or not.
        {"GET / HTTP/1.1\r\nHost: a\r\nX: " + big + "\r\n\r\n", 431},
        {"GET /" + big, 431},
        // The line and the fields each under the bound, together over it.
        {"GET /" + std::string(5000, 'a') + " HTTP/1.1\r\nHost: a\r\nX: " + std::string(5000, 'b') +
             "\r\n\r\n",
         431},
        // Too large a body, announced or chunked.
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 65\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" + std::string(65, 'x'),
         413},
    };
    for (const Case& c : cases) {
        // Pieces of three bytes split line ends and field names, and must lead to the same status
        // as the whole text.
        for (size_t piece : {0, 3}) {
            Outcome outcome = ReadAll(c.text, piece);
            EXPECT_EQ(outcome.failure, c.status) << c.text.substr(0, 80) << " in pieces of " << piece;
            EXPECT_TRUE(outcome.requests.empty()) << c.text.substr(0, 80);
        }
    }
    // HTTP/1.0 may leave the host out.
    EXPECT_EQ(ReadAll("GET / HTTP/1.0\r\n\r\n").requests.size(), 1u);
}

TEST(HttpRequestReader, TheBodyBoundIsTheRoutes) {
    const std::string save =
        "PUT /v1/me/saves/a HTTP/1.1\r\nHost: a\r\nContent-Length: 262144\r\n\r\n" + std::string(262144, 's');
    // The same bytes are refused or taken depending only on the limit given to LimitBody after the
    // head.
    EXPECT_EQ(ReadAll(save, 0, BODY_LIMIT).failure, 413);
    // The body is 32 times the head limit, so this also shows that body bytes do not count towards
    // the head.
    Outcome outcome = ReadAll(save, 4096, 262144);
    ASSERT_EQ(outcome.requests.size(), 1u);
    EXPECT_EQ(outcome.requests[0].body.size(), 262144u);
}

TEST(HttpRequestReader, AClientWaitingForLeaveToSendItsBodyIsToldToGoOn) {
    struct Case {
        std::string head;
        bool continued;
    };
    // A client is told to go on only if a body is still to come, so a length of 0 does not count,
    // and neither does the header in an HTTP/1.0 request. The value is matched in any case.
    const Case cases[] = {
        {"POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", true},
        {"POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-Continue\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {"POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 0\r\n\r\n", false},
        {"POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        HttpRequestReader reader(HEAD_LIMIT);
        // The reader has to stop after the head, before any of the body has arrived, so that the
        // limit can still be set.
        ASSERT_EQ(reader.Feed(c.head), Step::HEAD) << c.head;
        Step step = reader.LimitBody(BODY_LIMIT);
        EXPECT_EQ(step == Step::MORE && reader.expectsContinue(), c.continued) << c.head;
    }
    // Refused at once when the announced body is too large: the client never sends it.
    HttpRequestReader reader(HEAD_LIMIT);
    ASSERT_EQ(reader.Feed("PUT / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 100\r\n\r\n"),
              Step::HEAD);
    // 100 announced bytes against a limit of 64: the length alone decides, without a single byte
    // of the body.
    EXPECT_EQ(reader.LimitBody(BODY_LIMIT), Step::FAILED);
    EXPECT_EQ(reader.failureStatus(), 413);
}

} // namespace

// The plain pieces around the parser: answers as written, the client's address, query strings.
#include "server/http/HttpAnswerText.h"
#include "server/http/HttpClientAddress.h"
#include "server/http/HttpQuery.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpAnswerText, HeadAnswersSayTheLengthAndKeepTheBody) {
    HttpResponse response;
    response.contentType = "text/plain";
    response.body = "hello";
    response.headers = {{"ETag", "\"3\""}};
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nETag: \"3\"\r\n"
        "Connection: keep-alive\r\n\r\n";
    EXPECT_EQ(http::AnswerText(response, false, false), head + "hello");
    // The second argument drops the body but keeps its Content-Length of 5, as an answer to HEAD
    // needs.
    EXPECT_EQ(http::AnswerText(response, true, false), head);

    // The body and type are still set, yet a 204 is written without either and without a length,
    // while the ETag stays.
    response.status = 204;
    EXPECT_EQ(http::AnswerText(response, false, true),
              "HTTP/1.1 204 No Content\r\nETag: \"3\"\r\nConnection: close\r\n\r\n");
}

TEST(HttpAnswerText, LeavesOutHeaderLinesThatWouldBreakTheHead) {
    HttpResponse response;
    response.contentType = "text/plain\r\nX-Evil: 1";
    // Only X-Fine comes through. A line break in a name or value would start a header line of its
    // own, so such a header is dropped whole, not shortened. Content-Length and Connection are
    // written by AnswerText itself, so those given here would contradict it.
    response.headers = {{"X-Fine", "yes"},         {"X-Split", "a\r\nSet-Cookie: b"}, {"Bad\nName", "v"},
                        {"Content-Length", "999"}, {"Connection", "upgrade"},         {"", "empty"}};
    const std::string text = http::AnswerText(response, false, false);
    EXPECT_EQ(text, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Fine: yes\r\nConnection: keep-alive\r\n\r\n");
}

TEST(HttpAnswerText, AContentTypeAmongTheHeadersStandsForTheField) {
    HttpResponse response;
    // The name is recognised in small letters too and written as it was given, so the answer has
    // one type line and not two.
    response.headers = {{"content-type", "text/csv"}};
    EXPECT_EQ(http::AnswerText(response, false, true),
              "HTTP/1.1 200 OK\r\nContent-Length: 0\r\ncontent-type: text/csv\r\nConnection: close\r\n\r\n");
}

TEST(HttpClientAddress, BelievesForwardedForOnlyFromTrustedProxies) {
    struct Case {
        std::string peer;
        std::vector<std::string> forwarded;
        std::string client;
    };
    const std::vector<std::string> trusted = {"127.0.0.1", "10.0.0.2"};
    const Case cases[] = {
        {"192.0.2.7", {"203.0.113.9"}, "192.0.2.7"},            // not a proxy: ignored
        {"127.0.0.1", {}, "127.0.0.1"},                         // a proxy's own request
        {"127.0.0.1", {"203.0.113.9"}, "203.0.113.9"},          //
        {"::ffff:127.0.0.1", {"203.0.113.9"}, "203.0.113.9"},   // IPv4 in IPv6
        {"127.0.0.1", {"6.6.6.6, 203.0.113.9"}, "203.0.113.9"}, // the client's own claim stays out
        {"127.0.0.1", {"6.6.6.6", "203.0.113.9, 10.0.0.2"}, "203.0.113.9"}, // two proxies, two lines
        {"127.0.0.1", {"not-an-address"}, "127.0.0.1"},                     //
        {"127.0.0.1", {"2001:db8::1"}, "2001:db8::1"},                      //
        {"127.0.0.1", {"10.0.0.2"}, "10.0.0.2"},                            // only proxies: the first of them
    };
    for (const Case& c : cases) {
        HttpRequest request;
        for (const std::string& value : c.forwarded)
            request.headers.emplace_back("x-forwarded-for", value);
        EXPECT_EQ(http::ClientAddress(c.peer, request, trusted), c.client)
            << c.peer << " " << (c.forwarded.empty() ? "" : c.forwarded.back());
    }
}

TEST(HttpQuery, DecodesEscapesAndKeepsMalformedOnes) {
    struct Case {
        const char* text;
        bool plus;
        std::string decoded;
    };
    // A broken escape stays as it is and decoding goes on behind it: "%zz%41" keeps "%zz" and
    // turns "%41" into "A". The flag decides whether a plus means a space.
    const Case cases[] = {
        {"a%20b+c", true, "a b c"}, {"a%20b+c", false, "a b+c"}, {"%4", true, "%4"},
        {"%zz%41", true, "%zzA"},   {"100%", true, "100%"},      {"%00x", true, std::string("\0x", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(http::Decode(c.text, c.plus), c.decoded) << c.text;
    // Values of the same name keep their order here, so "2" must come before the empty one. A name
    // without "=" gets an empty value, and the nothing between two "&" adds no entry.
    std::multimap<std::string, std::string> query = {
        {"_ID_ADS", "2"}, {"a b", "c d"}, {"flag", ""}, {"_ID_ADS", ""}};
    EXPECT_EQ(http::ParseQuery("_ID_ADS=2&a+b=c%20d&flag&&_ID_ADS="), query);
}

} // namespace

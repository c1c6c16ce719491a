/*
 * Checks the reading of an HTTP request head from text alone, with no socket. The tests follow the
 * order a connection needs: find where the head ends in the buffered bytes, then parse it into
 * method, path, query and body length. Heads that must be refused and the decoding of percent
 * escapes have tables of their own.
 */
#include "tools/config-server/HttpRequestHead.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The end is the offset just past the blank line, so bytes of a following request are not counted.
// An unfinished head gives npos, even when only the last line feed is missing.
TEST(HttpRequestHead, FindsTheEndOfAHeadWhateverTheLineEnds) {
    struct Case {
        std::string buffer;
        size_t end;
    };
    const std::string crlf = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string lf = "GET / HTTP/1.1\nHost: a\n\n";
    const Case cases[] = {
        {crlf, crlf.size()},
        {crlf + "GET /next", crlf.size()},
        {lf, lf.size()},
        {"GET / HTTP/1.1\r\nHost: a\r\n", std::string::npos},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r", std::string::npos},
        {"GET / HTTP/1.1", std::string::npos},
        {"", std::string::npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpRequestHead::FindEnd(c.buffer), c.end) << c.buffer;
}

TEST(HttpRequestHead, ReadsMethodPathQueryAndWhetherTheConnectionStays) {
    HttpRequestHead head;
    std::string error;
    ASSERT_TRUE(
        HttpRequestHead::Parse("GET /kelvaro/q%72n/config?_ID_ADS=2&a+b=c%20d&flag&&_ID_ADS= HTTP/1.1\r\n"
                               "Host: 127.0.0.1\r\nContent-Length: 0\r\n\r\n",
                               head, error))
        << error;
    EXPECT_EQ(head.method, "GET");
    EXPECT_EQ(head.target, "/kelvaro/q%72n/config?_ID_ADS=2&a+b=c%20d&flag&&_ID_ADS=");
    EXPECT_EQ(head.path, "/kelvaro/qrn/config");
    // The target stays as sent while path and query are decoded. A name without "=" gets an empty
    // value, the empty piece between "&&" is dropped, and a repeated name keeps both its values.
    std::multimap<std::string, std::string> query = {
        {"_ID_ADS", "2"}, {"a b", "c d"}, {"flag", ""}, {"_ID_ADS", ""}};
    EXPECT_EQ(head.query, query);
    EXPECT_TRUE(head.keepAlive);
    EXPECT_EQ(head.contentLength, 0u);

    struct Case {
        const char* text;
        bool keepAlive;
        size_t length;
        bool chunked;
    };
    // HTTP/1.1 stays open unless told to close, and HTTP/1.0 closes unless told to stay. Header
    // names and the listed Connection words match in either case, and a Content-Length repeated
    // with the same value is accepted.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false, 0, false},
        {"GET / HTTP/1.1\r\nconnection: Upgrade, CLOSE\r\n\r\n", false, 0, false},
        {"GET / HTTP/1.0\r\n\r\n", false, 0, false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true, 0, false},
        {"POST / HTTP/1.1\r\nContent-Length: 12\r\nContent-Length: 12\r\n\r\n", true, 12, false},
        {"POST / HTTP/1.1\nTransfer-Encoding: chunked\n\n", true, 0, true},
    };
    for (const Case& c : cases) {
        // The same head is parsed into again and again, so Parse must reset every field: the
        // chunked case expects length 0 right after one that left 12.
        ASSERT_TRUE(HttpRequestHead::Parse(c.text, head, error)) << c.text << ": " << error;
        EXPECT_EQ(head.keepAlive, c.keepAlive) << c.text;
        EXPECT_EQ(head.contentLength, c.length) << c.text;
        EXPECT_EQ(head.chunked, c.chunked) << c.text;
    }
}

TEST(HttpRequestHead, RefusesHeadsItCannotRead) {
    // The last two heads contradict themselves about where the body ends. Picking one reading
    // could take body bytes for the next request, so both are refused.
    const char* cases[] = {
        "\r\n\r\n",
        "GET\r\n\r\n",
        "GET /\r\n\r\n",
        "GET / HTTP/2.0\r\n\r\n",
        "GET / x HTTP/1.1\r\n\r\n",
        "GET /a\x01 HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\r\nno colon\r\n\r\n",
        "GET / HTTP/1.1\r\n: empty name\r\n\r\n",
        "GET / HTTP/1.1\r\nBad Name: x\r\n\r\n",
        "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
        "GET / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
        "GET / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
        "GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
        "GET / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n",
    };
    for (const char* text : cases) {
        HttpRequestHead head;
        // A marker to show that a failed Parse leaves the caller's head alone.
        head.method = "untouched";
        std::string error;
        EXPECT_FALSE(HttpRequestHead::Parse(text, head, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(head.method, "untouched") << text;
    }
}

TEST(HttpRequestHead, DecodesEscapesAndKeepsMalformedOnes) {
    struct Case {
        const char* text;
        bool plus;
        std::string decoded;
    };
    // The flag decides whether "+" becomes a space. A broken escape is kept as text and decoding
    // goes on after it, so "%zz%41" gives "%zzA". The "%00x" result needs an explicit length,
    // because a C string would end at its zero byte.
    const Case cases[] = {
        {"a%20b+c", true, "a b c"}, {"a%20b+c", false, "a b+c"}, {"%4", true, "%4"},
        {"%zz%41", true, "%zzA"},   {"100%", true, "100%"},      {"%00x", true, std::string("\0x", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpRequestHead::Decode(c.text, c.plus), c.decoded) << c.text;
}

} // namespace

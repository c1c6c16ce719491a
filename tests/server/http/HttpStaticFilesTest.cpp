/*
 * Checks HttpStaticFiles against real files: SetUp builds a small tree in a fresh temporary
 * directory and mounts its web part at "/", and TearDown removes it. Get hands a request straight
 * to Serve, with no sockets, and passes on both the response and whether Serve took the request.
 * The tests compare bodies and headers for file types, caching, compressed copies and unchanged
 * files, and make sure that paths leading out of the directory are not served. The last test needs
 * no files, only the check for hashed names.
 */
#include "server/http/HttpStaticFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A web build as the page's build leaves it, and a secret beside it.
class HttpStaticFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quarn-web-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so pattern holds the real
        // directory afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "web" / "sub");
        Write("web/index.html", "<html>page</html>");
        Write("web/sw.js", "worker");
        Write("web/manifest.webmanifest", "{}");
        Write("web/quarn.js", "loader");
        // The three copies differ in their text, so a body tells which of them was served.
        Write("web/quarn.3f9a1c2b.wasm", "wasm plain");
        Write("web/quarn.3f9a1c2b.wasm.br", "wasm br");
        Write("web/quarn.3f9a1c2b.wasm.gz", "wasm gz");
        Write("web/sub/index.html", "sub page");
        Write("web/.hidden", "hidden");
        Write("secret.txt", "secret");
        // A link that leads out of the served directory, to be refused; the next one stays inside
        // and must be served like a plain file.
        fs::create_symlink(root / "secret.txt", root / "web" / "escape.txt");
        fs::create_symlink(root / "web" / "quarn.js", root / "web" / "inside.js");
        files = std::make_shared<HttpStaticFiles>((root / "web").string(), "/");
    }
    void TearDown() override { fs::remove_all(root); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything reads it. An existing file is replaced.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }

    HttpResponse Get(const std::string& path, std::vector<std::pair<std::string, std::string>> headers = {},
                     bool* served = nullptr) const {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.headers = std::move(headers);
        HttpResponse response;
        // Starts at 0 so that a status seen by a test was set by Serve and isn't a default.
        response.status = 0;
        bool answered = files->Serve(request, response);
        if (served) *served = answered;
        return response;
    }
    // Compares names exactly, capitals included, and gives an empty string for a missing header,
    // which the tests use to check that one isn't there.
    static std::string HeaderOf(const HttpResponse& response, const std::string& name) {
        for (const auto& [key, value] : response.headers)
            if (key == name) return value;
        return "";
    }

    fs::path root;
    std::shared_ptr<HttpStaticFiles> files;
};

TEST_F(HttpStaticFilesTest, ServesFilesWithTheirTypeAndCaching) {
    struct Case {
        std::string path;
        std::string body;
        std::string type;
        std::string cache;
    };
    // 31536000 seconds are 365 days. Only the file with a hash in its name gets this; the others
    // must be checked again before a cached copy is used.
    const std::string forever = "public, max-age=31536000, immutable";
    const Case cases[] = {
        {"/", "<html>page</html>", "text/html; charset=utf-8", "no-cache"},
        {"/index.html", "<html>page</html>", "text/html; charset=utf-8", "no-cache"},
        {"/sw.js", "worker", "text/javascript; charset=utf-8", "no-cache"},
        {"/manifest.webmanifest", "{}", "application/manifest+json", "no-cache"},
        {"/quarn.js", "loader", "text/javascript; charset=utf-8", "no-cache"},
        {"/quarn.3f9a1c2b.wasm", "wasm plain", "application/wasm", forever},
        {"/sub/", "sub page", "text/html; charset=utf-8", "no-cache"},
        {"/inside.js", "loader", "text/javascript; charset=utf-8", "no-cache"},
    };
    for (const Case& c : cases) {
        bool served = false;
        HttpResponse response = Get(c.path, {}, &served);
        ASSERT_TRUE(served) << c.path;
        EXPECT_EQ(response.status, 200) << c.path;
        EXPECT_EQ(response.body, c.body) << c.path;
        EXPECT_EQ(response.contentType, c.type) << c.path;
        EXPECT_EQ(HeaderOf(response, "Cache-Control"), c.cache) << c.path;
    }
}

TEST_F(HttpStaticFilesTest, NothingOutsideTheDirectoryOrHiddenIsReachable) {
    // The length 13 keeps the zero byte and the "x" after the 11 characters of "/index.html";
    // without it the string would end there and name a file that exists. "/sub" is refused
    // although "/sub/" gives its index page.
    for (const std::string& path : std::vector<std::string>{
             "/../secret.txt", "/sub/../../secret.txt", "/escape.txt", "/.hidden", "/missing.js", "/sub",
             std::string("/index.html\0x", 13), "/a\\..\\secret.txt", "//secret.txt"}) {
        // Starts as true, so that the false expected below has to come from Serve.
        bool served = true;
        Get(path, {}, &served);
        EXPECT_FALSE(served) << path;
    }
    // Under another prefix only that prefix is served; other methods fall through.
    HttpStaticFiles mounted((root / "web").string(), "/play");
    HttpRequest request;
    request.method = "GET";
    request.path = "/index.html";
    HttpResponse response;
    EXPECT_FALSE(mounted.Serve(request, response));
    request.path = "/play/index.html";
    EXPECT_TRUE(mounted.Serve(request, response));
    // The path was served just before, so the method alone makes the difference.
    request.method = "POST";
    EXPECT_FALSE(mounted.Serve(request, response));
}

TEST_F(HttpStaticFilesTest, PicksTheCompressedCopyTheClientTakes) {
    struct Case {
        std::string accept;
        std::string body;
        std::string encoding;
    };
    // br wins over gzip when both are accepted, whatever their order, and "*" accepts both. With
    // "br;q=0" br is ruled out, which leaves gzip.
    const Case cases[] = {
        {"", "wasm plain", ""},         {"gzip, deflate, br", "wasm br", "br"},
        {"gzip", "wasm gz", "gzip"},    {"br;q=0, gzip;q=0.5", "wasm gz", "gzip"},
        {"identity", "wasm plain", ""}, {"*", "wasm br", "br"},
    };
    for (const Case& c : cases) {
        HttpResponse response = Get("/quarn.3f9a1c2b.wasm", {{"accept-encoding", c.accept}});
        EXPECT_EQ(response.body, c.body) << c.accept;
        EXPECT_EQ(HeaderOf(response, "Content-Encoding"), c.encoding) << c.accept;
        // Expected on the plain answer too, since a cache has to know that another Accept-Encoding
        // may bring another body. quarn.js has no compressed copies and gets no Vary.
        EXPECT_EQ(HeaderOf(response, "Vary"), "Accept-Encoding") << c.accept;
        EXPECT_EQ(response.contentType, "application/wasm") << c.accept;
    }
    EXPECT_EQ(HeaderOf(Get("/quarn.js"), "Vary"), "");
}

TEST_F(HttpStaticFilesTest, AnUnchangedFileIsNotSentAgain) {
    HttpResponse first = Get("/quarn.js");
    const std::string tag = HeaderOf(first, "ETag");
    ASSERT_FALSE(tag.empty());
    // The matching tag comes second, so the whole list has to be looked through.
    HttpResponse again = Get("/quarn.js", {{"if-none-match", "\"other\", " + tag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    // The compressed copy is another representation, with its own tag.
    EXPECT_NE(HeaderOf(Get("/quarn.3f9a1c2b.wasm", {{"accept-encoding", "br"}}), "ETag"),
              HeaderOf(Get("/quarn.3f9a1c2b.wasm"), "ETag"));
    // The length changes from 6 to 18 bytes, so the file differs even if its modification time
    // hasn't visibly moved since SetUp.
    Write("web/quarn.js", "loader, longer now");
    EXPECT_EQ(Get("/quarn.js", {{"if-none-match", tag}}).status, 200);
}

TEST(HttpStaticFilesNames, HashedNamesAreTheOnesWithAHexSegment) {
    struct Case {
        const char* name;
        bool hashed;
    };
    // A hashed name has a part between its dots of at least 8 hex digits, in either case. 7 digits
    // are too few, a "g" spoils the part, and "deadbeef" has no dot at all.
    const Case cases[] = {
        {"quarn.3f9a1c2b.wasm", true}, {"quarn.3F9A1C2B0011.js", true},
        {"3f9a1c2b.data", true},       {"quarn.3f9a1c2b.wasm.br", true},
        {"quarn.3f9a1c2.wasm", false}, {"quarn.js", false},
        {"index.html", false},         {"deadbeef", false},
        {"quarn.3f9a1c2g.js", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpStaticFiles::IsHashedName(c.name), c.hashed) << c.name;
}

} // namespace

/*
 * Checks that the page handler puts its mark into index.html, serves it plain or gzipped with
 * fitting headers and leaves other paths to the static files behind it. The fixture builds a small
 * site in a temporary directory and chains marked page, static files and a final 404; Get sends a
 * request straight into that chain without a socket. The tests then change the files under the
 * running handler, once in place and once by a rename while threads are reading, and expect the
 * new page from then on. A last test checks the text function alone, which needs no files.
 */
#include "server/http/HttpMarkedPage.h"

#include "engine/core/Inflate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Headers = std::vector<std::pair<std::string, std::string>>;

// A page as the build leaves it (with its own compressed copies, which lack the mark), served by
// the marked page in front of the plain files.
class HttpMarkedPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in this string with a unique ending, so it needs a writable
        // buffer, and root is set only once the directory exists.
        std::string pattern = (fs::temp_directory_path() / "quarn-marked-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        Write("index.html", PAGE);
        // Not real compressed data but readable text, so a test can tell at once if one of these
        // copies is served.
        Write("index.html.gz", "build's gzip copy");
        Write("index.html.br", "build's brotli copy");
        // The marked page and the plain handler share this one object and so look at the same
        // directory.
        files = std::make_shared<const HttpStaticFiles>(root.string());
        handler = HttpMarkedPage::Mount(std::make_shared<const HttpMarkedPage>(files),
                                        HttpStaticFiles::Mount(files, [](const HttpRequest&, HttpDone done) {
                                            HttpResponse missing;
                                            missing.status = 404;
                                            done(missing);
                                        }));
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream truncates the file and is closed when the statement ends, so the next
    // request sees the whole text.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }

    // The callback fills a local variable by reference, so this relies on the handler calling it
    // before it returns.
    HttpResponse Get(const std::string& path, Headers headers = {}) const {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.headers = std::move(headers);
        HttpResponse answer;
        handler(request, [&answer](HttpResponse response) { answer = std::move(response); });
        return answer;
    }
    // Compares names exactly, upper and lower case included, and gives an empty string for a
    // missing header. The cases below use that to mean "no Content-Encoding".
    static std::string HeaderOf(const HttpResponse& response, const std::string& name) {
        for (const auto& [key, value] : response.headers)
            if (key == name) return value;
        return "";
    }
    // Uses EXPECT rather than ASSERT because gtest's fatal checks can only return from a void
    // function.
    static std::string Gunzip(const std::string& bytes) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(engine::inflateBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out));
        return std::string(out.begin(), out.end());
    }

    static constexpr const char* PAGE =
        "<!doctype html><html><head><title>Quarn</title></head><body></body></html>";
    fs::path root;
    std::shared_ptr<const HttpStaticFiles> files;
    HttpHandler handler;
};

TEST_F(HttpMarkedPageTest, ThePageCarriesTheMarkPlainOrGzippedNeverTheBuildsUnmarkedCopies) {
    const std::string marked = HttpMarkedPage::Marked(PAGE);
    // The mark and a line break go right before the closing head tag; the rest of the page is
    // unchanged.
    EXPECT_EQ(marked, "<!doctype html><html><head><title>Quarn</title>" + std::string(HttpMarkedPage::MARK) +
                          "\n</head><body></body></html>");
    struct Case {
        std::string path, accept, encoding;
    };
    // Gzip is the only compressed form of the page: br alone gets it plain, "gzip;q=0" refuses
    // gzip, and "*" allows it.
    const Case cases[] = {
        {"/", "", ""},   {"/index.html", "identity", ""}, {"/", "gzip, deflate, br", "gzip"},
        {"/", "br", ""}, {"/index.html", "gzip;q=0", ""}, {"/", "*", "gzip"},
    };
    for (const Case& c : cases) {
        HttpResponse page = Get(c.path, {{"accept-encoding", c.accept}});
        ASSERT_EQ(page.status, 200) << c.path << " " << c.accept;
        EXPECT_EQ(HeaderOf(page, "Content-Encoding"), c.encoding) << c.accept;
        EXPECT_EQ(c.encoding.empty() ? page.body : Gunzip(page.body), marked) << c.accept;
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
        EXPECT_EQ(HeaderOf(page, "Cache-Control"), "no-cache");
        // One address gives two different bodies, so caches must keep them apart, also when the
        // plain one was sent.
        EXPECT_EQ(HeaderOf(page, "Vary"), "Accept-Encoding");
    }
    // The other files are the plain handler's, and so is a page's other address.
    EXPECT_EQ(Get("/index.html.gz").body, "build's gzip copy");
    // Neither the marked page nor the static files know this path, so the 404 comes from the last
    // handler of the chain.
    EXPECT_EQ(Get("/missing.js").status, 404);
}

TEST_F(HttpMarkedPageTest, AnUnchangedPageIsNotSentAgainAndANewBuildIsMarkedAtOnce) {
    const HttpResponse first = Get("/", {{"accept-encoding", "gzip"}});
    const std::string tag = HeaderOf(first, "ETag");
    ASSERT_FALSE(tag.empty());
    // The two forms differ in their bytes, so a tag of one must not confirm a cached copy of the
    // other.
    EXPECT_NE(tag, HeaderOf(Get("/"), "ETag")) << "the plain copy has its own tag";
    EXPECT_NE(tag, HeaderOf(Get("/index.html.gz"), "ETag"));
    const HttpResponse again = Get("/", {{"accept-encoding", "gzip"}, {"if-none-match", tag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());

    // A new build copied over the old one while the server runs.
    const std::string next = "<html><head><title>Next build</title></head></html>";
    Write("index.html", next);
    // Still sends the old tag: the handler has to notice the changed file and answer with a body
    // instead of 304.
    const HttpResponse changed = Get("/", {{"accept-encoding", "gzip"}, {"if-none-match", tag}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(Gunzip(changed.body), HttpMarkedPage::Marked(next));
    fs::remove(root / "index.html");
    EXPECT_EQ(Get("/").status, 404) << "no page, nothing made up";
}

// The server's threads ask for the page at once while a new build is copied in: each gets a whole
// marked page of one build or the other.
TEST_F(HttpMarkedPageTest, ThreadsServingWhileTheBuildChangesEachGetAWholePage) {
    const std::string next = "<html><head><title>Next build, longer</title></head></html>";
    // Both allowed bodies are worked out beforehand; the threads only compare with them.
    const std::string old = HttpMarkedPage::Marked(PAGE), marked = HttpMarkedPage::Marked(next);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Odd rounds ask for gzip and even ones for the plain page, so both forms are read
                // during the change, 800 requests in all.
                const HttpResponse page = Get("/", {{"accept-encoding", i % 2 ? "gzip" : ""}});
                const std::string body = i % 2 ? Gunzip(page.body) : page.body;
                if (body != old && body != marked) ++wrong;
            }
        });
    // Written beside the page, in the same directory, so the rename stays within one file system
    // and replaces the page in a single step. A reader opens either the old file or the new one,
    // never a half-written one.
    const fs::path staged = root / "index.html.next";
    std::ofstream(staged) << next;
    fs::rename(staged, root / "index.html"); // as a release puts a file in place
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Once the rename is done, the old page may not be served any more.
    EXPECT_EQ(Get("/").body, marked);
}

TEST(HttpMarkedPageText, TheMarkGoesOnceIntoTheHeadOrAtTheStart) {
    const std::string mark(HttpMarkedPage::MARK);
    struct Case {
        std::string html, marked;
    };
    // The head is found in capitals too. Without one the mark goes to the very start, and an empty
    // page becomes just the mark and its line break.
    const Case cases[] = {
        {"<HTML><HEAD></HEAD></HTML>", "<HTML><HEAD>" + mark + "\n</HEAD></HTML>"},
        {"<p>no head</p>", mark + "\n<p>no head</p>"},
        {"", mark + "\n"},
        // Deployed with a mark of its own (another address): kept as it is.
        {R"(<head><meta name="quarn-online-url" content="https://api.example.org"></head>)",
         R"(<head><meta name="quarn-online-url" content="https://api.example.org"></head>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpMarkedPage::Marked(c.html), c.marked) << c.html;
}

} // namespace

/*
 * Answers GET requests for the index page with a marked copy kept in memory. Mount puts Serve in
 * front of another handler; Serve finds the file, gets the current copy from _Current and picks
 * its plain or gzip form. _Current compares a stat of the file with the cached copy's identity and
 * rebuilds through Marked and Gzip when they differ. The mutex guards the cached pointer, while a
 * finished copy is const and is shared between requests.
 */
#include "server/http/HttpMarkedPage.h"

#include "server/http/HttpHeaderLists.h"

#include "engine/core/Inflate.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr std::string_view PAGE = "index.html";

// A gzip member of text at the best compression; "" when that fails.
std::string Gzip(std::string_view text) {
    std::vector<uint8_t> out;
    if (!engine::deflateBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, 9,
                              engine::DeflateContainer::GZIP))
        return "";
    return std::string(out.begin(), out.end());
}

size_t FindNoCase(std::string_view text, std::string_view lowerNeedle) {
    // The index is used on the original text, so lowering must keep every byte in its place.
    return http_lists::LowerAscii(text).find(lowerNeedle);
}

} // namespace

HttpMarkedPage::HttpMarkedPage(std::shared_ptr<const HttpStaticFiles> files) : _files(std::move(files)) {}

std::string HttpMarkedPage::Marked(std::string_view html) {
    if (FindNoCase(html, R"(name="quarn-online-url")") != std::string_view::npos) return std::string(html);
    size_t at = FindNoCase(html, "</head>");
    if (at == std::string_view::npos) at = 0;
    std::string marked;
    marked.reserve(html.size() + MARK.size() + 1);
    // With the closing head tag at byte 120, bytes 0 to 119 come first, then the mark and a
    // newline, then the rest from 120 on.
    marked.append(html.substr(0, at)).append(MARK).append("\n").append(html.substr(at));
    return marked;
}

std::shared_ptr<const HttpMarkedPage::Copy> HttpMarkedPage::_Current(const std::string& file) const {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return nullptr;
    const unsigned long long nanoseconds =
        static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
        static_cast<unsigned long long>(info.st_mtim.tv_nsec);
    char identity[128];
    std::snprintf(identity, sizeof identity, "%llx-%llx-%llx-%llx",
                  static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                  static_cast<unsigned long long>(info.st_size), nanoseconds);
    // The lock is held through the read and the compression, so requests that arrive after a
    // change wait for one rebuild instead of each making their own.
    std::lock_guard<std::mutex> lock(_mutex);
    if (_copy && _copy->identity == identity) return _copy;

    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed read leaves the old copy cached but does not answer with it.
    if (!in || in.bad()) return nullptr;
    auto copy = std::make_shared<Copy>();
    copy->identity = identity;
    copy->plain = Marked(text.str());
    copy->gzip = Gzip(copy->plain);
    char tag[96];
    // The quote opened here is closed by Serve, once it has chosen whether to add -gzip.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-marked", static_cast<unsigned long long>(copy->plain.size()),
                  nanoseconds);
    copy->tag = tag;
    _copy = copy;
    return copy;
}

bool HttpMarkedPage::Serve(const HttpRequest& request, HttpResponse& response) const {
    if (request.method != "GET" || (request.path != "/" && request.path != "/index.html")) return false;
    const std::string file = _files->Resolve(std::string(PAGE));
    if (file.empty()) return false;
    std::shared_ptr<const Copy> copy = _Current(file);
    if (!copy) return false;

    const bool gzip =
        !copy->gzip.empty() && http_lists::AcceptsCoding(request.Header("accept-encoding"), "gzip");
    const std::string tag = copy->tag + (gzip ? "-gzip\"" : "\"");
    HttpResponse answer;
    answer.contentType = HttpStaticFiles::ContentType(PAGE);
    answer.headers = {{"Cache-Control", "no-cache"}, {"ETag", tag}, {"Vary", "Accept-Encoding"}};
    if (http_lists::MatchesTag(request.Header("if-none-match"), tag)) {
        answer.status = 304;
        answer.note = "not modified";
    } else {
        answer.body = gzip ? copy->gzip : copy->plain;
        if (gzip) answer.headers.emplace_back("Content-Encoding", "gzip");
        answer.note = "marked page";
    }
    // The response is written only here, which keeps it untouched on the paths that return false.
    response = std::move(answer);
    return true;
}

HttpHandler HttpMarkedPage::Mount(std::shared_ptr<const HttpMarkedPage> page, HttpHandler next) {
    return [page = std::move(page), next = std::move(next)](const HttpRequest& request, HttpDone done) {
        HttpResponse response;
        if (page->Serve(request, response)) return done(std::move(response));
        next(request, std::move(done));
    };
}

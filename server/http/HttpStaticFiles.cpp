/*
 * Answers GET requests from one directory on disk and lets another handler take the rest. Mount
 * wraps Serve in a handler: Serve checks the path segment by segment, maps it to a real file with
 * Resolve, picks a compressed copy if there is one the client takes, and then sends either a 304
 * or the bytes. The directory and prefix are set in the constructor, and Serve keeps its working
 * state in locals. A false from Serve means the request goes on to the next handler.
 */
#include "server/http/HttpStaticFiles.h"

#include "server/http/HttpHeaderLists.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Encoding {
    const char* name;   // as in Accept-Encoding and Content-Encoding
    const char* suffix; // of the compressed copy's file name
};
// Preferred first.
constexpr Encoding ENCODINGS[] = {{"br", ".br"}, {"gzip", ".gz"}};

// A cache may keep the answer but must check it with the server before each use, which is where
// the ETag and the 304 come in.
constexpr const char* REVALIDATE = "no-cache";
// 31536000 seconds are 365 days; only names that change with their content may carry this.
constexpr const char* FOREVER = "public, max-age=31536000, immutable";

// An empty file succeeds with an empty body: inserting nothing marks the string stream as failed,
// not the file stream tested at the end.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

} // namespace

HttpStaticFiles::HttpStaticFiles(std::string directory, std::string urlPrefix)
    : _prefix(std::move(urlPrefix)) {
    char real[PATH_MAX];
    // Resolve compares real paths against this one, so links in the directory's own path must be
    // followed here too. If it cannot be resolved, the given path is kept.
    _directory = realpath(directory.c_str(), real) ? real : directory;
    // The closing slash makes the prefix match whole segments: "/app" becomes "/app/", which does
    // not match "/apple.js".
    if (_prefix.empty() || _prefix.back() != '/') _prefix += '/';
}

// For "quarn.3f9a1c2b.wasm.br" the ".br" goes first, then ".wasm", and the segments left are tried
// from the right: "3f9a1c2b" has 8 hex digits, so the name is hashed. The leftmost segment counts
// as well, so "deadbeef.js" passes.
bool HttpStaticFiles::IsHashedName(std::string_view name) {
    for (const Encoding& encoding : ENCODINGS) {
        std::string_view suffix = encoding.suffix;
        if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
            name.remove_suffix(suffix.size());
    }
    size_t last = name.rfind('.');
    if (last == std::string_view::npos) return false;
    std::string_view stem = name.substr(0, last);
    while (!stem.empty()) {
        size_t dot = stem.rfind('.');
        std::string_view segment = dot == std::string_view::npos ? stem : stem.substr(dot + 1);
        bool hex = segment.size() >= 8;
        for (char c : segment)
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
        if (hex) return true;
        if (dot == std::string_view::npos) break;
        stem = stem.substr(0, dot);
    }
    return false;
}

std::string HttpStaticFiles::ContentType(std::string_view name) {
    struct Type {
        const char* extension;
        const char* type;
    };
    static constexpr Type TYPES[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".ogg", "audio/ogg"},
        {".woff2", "font/woff2"},
    };
    std::string lower = http_lists::LowerAscii(name);
    for (const Type& type : TYPES) {
        std::string_view extension = type.extension;
        // A name that is nothing but an extension, such as ".js", gets the fallback type.
        if (lower.size() > extension.size() &&
            lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0)
            return type.type;
    }
    return "application/octet-stream";
}

std::string HttpStaticFiles::Resolve(const std::string& relative) const {
    std::string joined = _directory + "/" + relative;
    char real[PATH_MAX];
    if (!realpath(joined.c_str(), real)) return "";
    // The directory itself is refused, and so is a neighbour sharing its spelling: with
    // "/srv/www", the path "/srv/www2/a" has the same first 8 characters but a "2" where the slash
    // must be.
    std::string resolved = real;
    // Symbolic links may point anywhere: what they reach must still be inside.
    if (resolved.size() <= _directory.size() + 1 || resolved.compare(0, _directory.size(), _directory) != 0 ||
        resolved[_directory.size()] != '/')
        return "";
    struct stat info {};
    if (stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    return resolved;
}

bool HttpStaticFiles::Serve(const HttpRequest& request, HttpResponse& response) const {
    if (request.method != "GET") return false;
    const std::string& path = request.path;
    if (path.compare(0, _prefix.size(), _prefix) != 0) return false;
    std::string relative = path.substr(_prefix.size());
    // "docs/" becomes "docs/index.html", while "docs" without the slash names a directory, which
    // Resolve refuses.
    if (relative.empty() || relative.back() == '/') relative += "index.html";
    // Decoded paths may hold anything: every segment must be a plain name.
    std::string_view rest = relative;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        // The leading-dot test covers "." and ".." as well as hidden files; an empty segment comes
        // from a doubled slash.
        if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string_view::npos)
            return false;
        // Unsigned, so UTF-8 bytes from 0x80 up pass instead of comparing as negative. A zero byte
        // is refused here, as it would cut the path short in Resolve's C string.
        for (unsigned char c : segment)
            if (c < 0x20 || c == 0x7f) return false;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    const std::string file = Resolve(relative);
    if (file.empty()) return false;
    // Taken from the requested path, not the chosen copy, so "a.js" sent as "a.js.br" keeps its
    // JavaScript type.
    const std::string name =
        relative.substr(relative.rfind('/') == std::string::npos ? 0 : relative.rfind('/') + 1);

    // The copy to send: a compressed one the client takes, else the file itself.
    std::string chosen = file;
    const char* encoding = nullptr;
    // Set even when the client accepts none of the copies: the plain answer must carry Vary too,
    // or a shared cache could give it to clients that take a compressed one.
    bool hasCopies = false;
    for (const Encoding& candidate : ENCODINGS) {
        std::string copy = Resolve(relative + candidate.suffix);
        if (copy.empty()) continue;
        hasCopies = true;
        if (!encoding && http_lists::AcceptsCoding(request.Header("accept-encoding"), candidate.name)) {
            chosen = copy;
            encoding = candidate.name;
        }
    }
    struct stat info {};
    if (stat(chosen.c_str(), &info) != 0) return false;
    char tag[96];
    // Size and modification time in nanoseconds, both in hex, then the coding: a 4096-byte brotli
    // copy gives "1000-...-br". The coding keeps the variants' tags apart. The longest result is
    // 41 bytes with its terminator.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                  encoding ? "-" : "", encoding ? encoding : "");

    // Built apart from the caller's response, which must stay untouched if the file cannot be read
    // below.
    HttpResponse answer;
    answer.contentType = ContentType(name);
    const bool page = name == "index.html" || name == "manifest.webmanifest" || name == "sw.js";
    answer.headers.emplace_back("Cache-Control", !page && IsHashedName(name) ? FOREVER : REVALIDATE);
    answer.headers.emplace_back("ETag", tag);
    if (hasCopies) answer.headers.emplace_back("Vary", "Accept-Encoding");
    // Checked before reading, so an unchanged file costs no read; the 304 still carries the
    // caching headers added above.
    if (http_lists::MatchesTag(request.Header("if-none-match"), tag)) {
        answer.status = 304;
        answer.note = "not modified";
    } else {
        if (!ReadFile(chosen, answer.body)) return false;
        if (encoding) answer.headers.emplace_back("Content-Encoding", encoding);
        answer.note = "file";
    }
    response = std::move(answer);
    return true;
}

HttpHandler HttpStaticFiles::Mount(std::shared_ptr<const HttpStaticFiles> files, HttpHandler next) {
    // Exactly one side gets to use done: a served file answers before this handler returns,
    // otherwise done moves on to next. The shared pointer keeps the files object alive as long as
    // the handler.
    return [files = std::move(files), next = std::move(next)](const HttpRequest& request, HttpDone done) {
        HttpResponse response;
        if (files->Serve(request, response)) return done(std::move(response));
        next(request, std::move(done));
    };
}

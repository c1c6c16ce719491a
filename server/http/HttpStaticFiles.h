#pragma once

#include "server/http/HttpMessage.h"

#include <memory>
#include <string>
#include <string_view>

// Serves the files of one directory under a URL prefix ("/" for the web page beside the API): the
// right Content-Type, a compressed copy (name.br, name.gz) when the client takes it, validators
// (ETag, 304), and caching that never keeps a stale page: the page, its manifest and its service
// worker are revalidated every time, files whose names carry a content hash are kept for a year.
// Nothing outside the directory is reachable, by "..", by escapes or through symbolic links.
class HttpStaticFiles {
  public:
    HttpStaticFiles(std::string directory, std::string urlPrefix = "/");

    // Answers a GET (or HEAD) of a file that is there; false (response untouched) otherwise, so
    // that another handler answers.
    bool Serve(const HttpRequest& request, HttpResponse& response) const;
    // This handler, falling through to next for what it does not serve.
    static HttpHandler Mount(std::shared_ptr<const HttpStaticFiles> files, HttpHandler next);

    // "quarn.3f9a1c2b.wasm": a dot-separated segment of 8 or more hex digits before the extension.
    static bool IsHashedName(std::string_view fileName);
    static std::string ContentType(std::string_view fileName);

    // The real path of a regular file inside the directory, or "" when there is none.
    std::string Resolve(const std::string& relative) const;

  private:
    std::string _directory; // its real path
    std::string _prefix;
};

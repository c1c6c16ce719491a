#pragma once

#include "server/http/HttpMessage.h"
#include "server/http/HttpStaticFiles.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The web page's index.html as the game server hands it out: with a mark in its head that names
// this origin as the page's game server. The page reads the mark and plays online here; from any
// other host it has no mark and asks no server anything, so nothing is fetched just to find out.
// The marked page is made again whenever the file changes (a new build copied in), and goes out
// gzip-compressed to the clients that take it: the build's own .br and .gz copies lack the mark.
class HttpMarkedPage {
  public:
    // What the page looks for: the game server's address, relative to the page.
    static constexpr std::string_view MARK = R"(<meta name="quarn-online-url" content="/">)";

    explicit HttpMarkedPage(std::shared_ptr<const HttpStaticFiles> files);

    // Answers a GET (or HEAD) of "/" or "/index.html" when the page is there; false (response
    // untouched) otherwise.
    bool Serve(const HttpRequest& request, HttpResponse& response) const;
    // This handler, falling through to next for everything else.
    static HttpHandler Mount(std::shared_ptr<const HttpMarkedPage> page, HttpHandler next);

    // html with the mark at the end of its head (at its start when it has no head); html that
    // carries a mark already (put in when the page was deployed) stays as it is.
    static std::string Marked(std::string_view html);

  private:
    struct Copy {
        std::string identity; // the file's device, inode, size and time: a change remakes the copy
        std::string tag;      // ETag of the plain copy; the compressed one adds "-gzip"
        std::string plain, gzip;
    };
    // The copy for the file as it is now; null when it cannot be read.
    std::shared_ptr<const Copy> _Current(const std::string& file) const;

    std::shared_ptr<const HttpStaticFiles> _files;
    mutable std::mutex _mutex;
    mutable std::shared_ptr<const Copy> _copy;
};

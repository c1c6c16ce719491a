#pragma once

#include "server/api/ApiContext.h"
#include "server/http/HttpMessage.h"

// The server's routes: finds the handler of a request, applies the per-address and per-token
// rate limits, reads the bearer token, and answers what no handler takes (404, 405, OPTIONS).
class Api {
  public:
    explicit Api(ApiContext& context) : _context(context) {}

    void Handle(const HttpRequest& request, HttpDone done);
    HttpHandler Handler() {
        return [this](const HttpRequest& request, HttpDone done) { Handle(request, std::move(done)); };
    }
    // Whether a path is one of the API's (the rest may be the web page's files).
    bool Owns(const std::string& path) const;

  private:
    ApiContext& _context;
};

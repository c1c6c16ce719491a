#pragma once

#include "server/http/HttpMessage.h"
#include "tools/config-server/ConfigService.h"

// What the configuration front answers besides a GET of the configuration path (which takes a
// turn from the store, in the server's API): a preflight, without handing out a configuration;
// another method; another path. The web build's page is served from another origin: every answer
// lets a browser read it.
HttpResponse ConfigFrontAnswer(const HttpRequest& request);
// The HTTP answer of one of the service's responses.
HttpResponse ConfigHttpAnswer(const ConfigService::Response& response);

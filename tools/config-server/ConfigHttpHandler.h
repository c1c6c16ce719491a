#pragma once

#include "server/http/HttpMessage.h"
#include "tools/config-server/ConfigService.h"

// The configuration service as the HTTP layer's handler. The web build's page is served from
// another origin: every answer lets a browser read it, and a preflight is answered (without
// handing out a configuration). The service must outlive the handler.
HttpHandler ConfigHttpHandler(ConfigService& service);
// The HTTP answer of one of the service's responses (the game server answers the same way).
HttpResponse ConfigHttpAnswer(const ConfigService::Response& response);

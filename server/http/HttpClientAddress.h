#pragma once

#include "server/http/HttpMessage.h"

#include <string>
#include <vector>

namespace http {

// An address as text, IPv4 inside IPv6 ("::ffff:10.0.0.1") written as IPv4.
std::string NormalAddress(const std::string& address);
// Who sent the request: the peer, unless the peer is a trusted proxy; then the right-most
// address of X-Forwarded-For that is not a trusted proxy itself. A client can prepend what it
// likes to that header, so only what the trusted proxies appended is believed.
std::string ClientAddress(const std::string& peer, const HttpRequest& request,
                          const std::vector<std::string>& trustedProxies);

} // namespace http

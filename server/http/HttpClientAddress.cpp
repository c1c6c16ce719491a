/*
 * Works out which address a request counts as coming from. ClientAddress starts at the socket's
 * peer and, while the address in hand is a trusted proxy, steps back through the forwarded hops
 * from the last to the first. Addresses are compared as text after NormalAddress, so
 * trustedProxies must hold the same spelling, with IPv4 in its plain form.
 */
#include "server/http/HttpClientAddress.h"

#include "server/http/HttpHeaderLists.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string_view>

namespace http {

namespace {

bool IsAddress(const std::string& text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

} // namespace

std::string NormalAddress(const std::string& address) {
    constexpr std::string_view MAPPED = "::ffff:";
    // The dot is required so that only the dotted form is cut; "::ffff:a00:1" stays whole, as its
    // tail alone is no IPv4 address.
    if (address.size() > MAPPED.size() && address.compare(0, MAPPED.size(), MAPPED) == 0 &&
        address.find('.') != std::string::npos)
        return address.substr(MAPPED.size());
    return address;
}

std::string ClientAddress(const std::string& peer, const HttpRequest& request,
                          const std::vector<std::string>& trustedProxies) {
    auto trusted = [&](const std::string& address) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
    };
    std::string client = NormalAddress(peer);
    if (!trusted(client)) return client;
    std::vector<std::string> hops;
    // Repeated headers are joined into one list in the order they came, which keeps the nearest
    // hop last.
    for (const auto& [name, value] : request.headers) {
        if (name != "x-forwarded-for") continue;
        std::string_view rest = value;
        for (;;) {
            size_t comma = rest.find(',');
            hops.emplace_back(http_lists::Trim(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        std::string address = NormalAddress(*hop);
        // Text that is no address ends the walk, and client keeps the last good hop, or the peer
        // when there was none.
        if (!IsAddress(address)) break;
        client = address;
        if (!trusted(address)) break;
    }
    return client;
}

} // namespace http

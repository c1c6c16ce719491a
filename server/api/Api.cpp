/*
 * Takes each HTTP request from its path to a handler, or answers it directly when none applies.
 * Handle charges the client's address, matches the route table, deals with preflights and unknown
 * calls, then checks the shape of a bearer token and charges that token too, before it passes on a
 * shared ApiCall. Whether a token belongs to a player is not decided here but in the handlers'
 * store work. Each answer leaves through one wrapper that adds the cross-origin headers.
 */
#include "server/api/Api.h"

#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"
#include "server/api/Tokens.h"
#include "tools/config-server/ConfigHttpAnswer.h"

#include <array>

namespace {

// Only REQUIRED changes what Handle does: it refuses the call when no token came. The other two
// let it through, yet a header that is sent is still checked.
enum class Auth { NONE, OPTIONAL, REQUIRED };

struct Route {
    const char* method;
    const char* pattern; // "{}" takes one piece of the path, "{*}" the rest of it
    Auth auth;
    ApiRouteHandler handler;
};

// Searched from the top, and the first entry matching both path and method wins. A path with
// several methods has one entry for each, and those entries together make up the Allow list.
const std::array ROUTES = {
    Route{"POST", "/v1/players", Auth::NONE, api::CreatePlayer},
    Route{"POST", "/v1/players/claim", Auth::NONE, api::ClaimPlayer},
    Route{"GET", "/v1/me", Auth::REQUIRED, api::GetMe},
    Route{"DELETE", "/v1/me", Auth::REQUIRED, api::DeleteMe},
    Route{"POST", "/v1/me/name", Auth::REQUIRED, api::RenameMe},
    Route{"POST", "/v1/me/link", Auth::REQUIRED, api::LinkMe},
    Route{"GET", "/v1/me/saves/{}", Auth::REQUIRED, api::GetSave},
    Route{"PUT", "/v1/me/saves/{}", Auth::REQUIRED, api::PutSave},
    Route{"GET", "/v1/me/achievements", Auth::REQUIRED, api::GetAchievements},
    Route{"POST", "/v1/me/achievements", Auth::REQUIRED, api::PostAchievements},
    Route{"POST", "/v1/daily/{}/result", Auth::REQUIRED, api::SubmitDaily},
    Route{"GET", "/v1/boards/{*}", Auth::OPTIONAL, api::GetBoard},
    Route{"POST", "/v1/events", Auth::OPTIONAL, api::PostEvents},
    Route{"GET", "/v1/health", Auth::NONE, api::GetHealth},
};

// The path's pieces for the pattern, or false when it does not match.
bool Match(const std::string& pattern, const std::string& path, std::vector<std::string>& params) {
    // The caller passes the same vector for one pattern after another, so pieces left by a failed
    // match must go.
    params.clear();
    size_t p = 0, s = 0;
    while (p < pattern.size()) {
        if (pattern.compare(p, 3, "{*}") == 0) {
            // The rest may contain slashes and may be empty: "/v1/boards/" matches with "".
            params.push_back(path.substr(s));
            return true;
        }
        if (pattern.compare(p, 2, "{}") == 0) {
            const size_t end = path.find('/', s);
            const size_t stop = end == std::string::npos ? path.size() : end;
            // A "{}" needs at least one character, so "/v1/me/saves/" matches no slot. For
            // "/v1/daily/{}/result", the path "/v1/daily/2024-05-01/result" gives "2024-05-01".
            if (stop == s) return false;
            params.push_back(path.substr(s, stop - s));
            s = stop;
            p += 2;
            continue;
        }
        if (s >= path.size() || path[s] != pattern[p]) return false;
        ++p;
        ++s;
    }
    // Path left over after the pattern is a mismatch; otherwise "/v1/me" would also take
    // "/v1/me/name".
    return s == path.size();
}

// What a page on another origin may send and read besides the simple headers: the token, the
// versions of a cloud slot and what its answers say about it.
constexpr const char* CORS_REQUEST_HEADERS =
    "Authorization, Content-Type, If-Match, If-None-Match, X-Play-Time, X-Progress, X-Description";
constexpr const char* CORS_ANSWER_HEADERS = "ETag, Retry-After, X-Play-Time, X-Progress, X-Description";

void WithCors(HttpResponse& response, bool config) {
    // Tokens travel in a header, never in cookies: any page may call, none gets another's data.
    for (const auto& header : response.headers)
        if (header.first == "Access-Control-Allow-Origin") return;
    response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    // The configuration path keeps the headers it always had.
    if (!config) response.headers.emplace_back("Access-Control-Expose-Headers", CORS_ANSWER_HEADERS);
}

} // namespace

bool Api::Owns(const std::string& path) const {
    // The configuration path comes from the context and need not start with /v1/, so it is tested
    // on its own.
    return path.compare(0, 4, "/v1/") == 0 || path == _context.Config().Path();
}

void Api::Handle(const HttpRequest& request, HttpDone done) {
    const bool config = request.path == _context.Config().Path();
    // Refusals go through this wrapper as well: without the allow-origin header a browser would
    // hide even an error's status from a page on another origin.
    HttpDone answer = [done = std::move(done), config](HttpResponse response) {
        WithCors(response, config);
        done(std::move(response));
    };
    const int64_t now = _context.NowMs();
    // Charged before routing, so unknown paths and preflights count against the address too. A
    // nonzero result is the wait to report.
    if (const int32_t wait = _context.ByAddress().Take(request.clientAddress, now))
        return answer(api::RetryLater(429, "rate_limited", "too many requests from this address", wait));

    auto call = std::make_shared<ApiCall>();
    const Route* route = nullptr;
    std::string allowed;
    for (const Route& candidate : ROUTES) {
        if (!Match(candidate.pattern, request.path, call->params)) continue;
        // Complete only when no method matched, because the loop stops at a match. PATCH on /v1/me
        // collects "GET, DELETE", which the preflight and the 405 answer use.
        allowed += (allowed.empty() ? "" : ", ") + std::string(candidate.method);
        if (request.method == candidate.method) {
            route = &candidate;
            break;
        }
    }
    if (config && request.method != "GET") {
        // Preflights and other methods as the configuration server answers them.
        return answer(ConfigFrontAnswer(request));
    }
    // Answered before the token check, since browsers send preflights without the Authorization
    // header.
    if (request.method == "OPTIONS" && !allowed.empty()) {
        HttpResponse preflight;
        preflight.status = 204;
        preflight.contentType = "text/plain";
        preflight.headers = {{"Access-Control-Allow-Methods", allowed},
                             {"Access-Control-Allow-Headers", CORS_REQUEST_HEADERS},
                             {"Access-Control-Max-Age", "86400"}};
        return answer(preflight);
    }
    Auth auth = route ? route->auth : Auth::OPTIONAL;
    ApiRouteHandler handler = route ? route->handler : nullptr;
    if (config) {
        handler = api::GetConfig;
    } else if (!route) {
        // No method collected means that no pattern fits the path, hence 404; a known path with
        // the wrong method gets 405.
        if (allowed.empty()) return answer(api::Error(404, "not_found", "no such call"));
        HttpResponse refused = api::Error(405, "method_not_allowed", "this call takes " + allowed);
        refused.headers.emplace_back("Allow", allowed);
        return answer(refused);
    }

    const std::string& authorization = request.Header("authorization");
    // A call that needs no token is also refused when its header is malformed, instead of being
    // treated as anonymous.
    if (!authorization.empty() || auth == Auth::REQUIRED) {
        static const std::string BEARER = "Bearer ";
        const bool bearer = authorization.compare(0, BEARER.size(), BEARER) == 0;
        const std::string token = bearer ? authorization.substr(BEARER.size()) : "";
        if (!tokens::TokenShaped(token)) {
            // The configuration route answers as it always did; a stray header changes nothing there.
            if (!config) return answer(api::Unauthorized());
        } else {
            // From here on only the hash is used, both as the key of the rate limit and for the
            // handler.
            call->tokenHash = tokens::Sha256Hex(token);
            if (const int32_t wait = _context.ByToken().Take(call->tokenHash, now))
                return answer(
                    api::RetryLater(429, "rate_limited", "too many requests for this player", wait));
        }
    }
    call->request = request;
    handler(_context, std::move(call), std::move(answer));
}

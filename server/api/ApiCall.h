#pragma once

#include "server/api/ApiContext.h"
#include "server/http/HttpMessage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One routed request as its handler sees it. It owns a copy of the request, since store work
// finishes after the HTTP layer's call has returned.
struct ApiCall {
    HttpRequest request;
    std::vector<std::string> params; // the path's {name} pieces, in order
    std::string tokenHash;           // the bearer token's SHA-256, "" without one
};
using ApiCallPtr = std::shared_ptr<const ApiCall>;
using ApiRouteHandler = void (*)(ApiContext&, ApiCallPtr, HttpDone);

namespace api {

// The player of the call's token, seen now; nullopt for an unknown or revoked token.
std::optional<StorePlayer> Authenticate(ApiContext& context, Store& store, const ApiCall& call);
HttpResponse Unauthorized();

// Handlers, one file per resource.
void CreatePlayer(ApiContext&, ApiCallPtr, HttpDone);
void ClaimPlayer(ApiContext&, ApiCallPtr, HttpDone);
void GetMe(ApiContext&, ApiCallPtr, HttpDone);
void DeleteMe(ApiContext&, ApiCallPtr, HttpDone);
void RenameMe(ApiContext&, ApiCallPtr, HttpDone);
void LinkMe(ApiContext&, ApiCallPtr, HttpDone);
void GetSave(ApiContext&, ApiCallPtr, HttpDone);
void PutSave(ApiContext&, ApiCallPtr, HttpDone);
void SubmitDaily(ApiContext&, ApiCallPtr, HttpDone);
void GetBoard(ApiContext&, ApiCallPtr, HttpDone);
void GetAchievements(ApiContext&, ApiCallPtr, HttpDone);
void PostAchievements(ApiContext&, ApiCallPtr, HttpDone);
void PostEvents(ApiContext&, ApiCallPtr, HttpDone);
void GetHealth(ApiContext&, ApiCallPtr, HttpDone);
void GetConfig(ApiContext&, ApiCallPtr, HttpDone);

} // namespace api

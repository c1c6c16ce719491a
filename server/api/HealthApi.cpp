// GET /v1/health: whether the store answers, which it is and its schema version. A rolling restart
// waits for this before it moves on to the next process.
#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"

namespace api {

void GetHealth(ApiContext& context, ApiCallPtr, HttpDone done) {
    context.OnStore(std::move(done), [](Store& store) {
        Json::Value body(Json::objectValue);
        body["status"] = "ok";
        body["store"] = store.Kind();
        body["schema"] = store.SchemaVersion();
        HttpResponse response = Json(200, body);
        response.headers.emplace_back("Cache-Control", "no-store");
        return response;
    });
}

} // namespace api

// The game's configuration path (GET /kelvaro/<game>/config?_ID_ADS=N): answered as the
// configuration server always did, with a new player's variant taken from the store's counter and,
// with a token, the player's own variant, so all their devices agree.
#include "server/api/ApiCall.h"
#include "server/http/HttpQuery.h"
#include "tools/config-server/ConfigHttpAnswer.h"

namespace api {

void GetConfig(ApiContext& context, ApiCallPtr call, HttpDone done) {
    ConfigService& config = context.Config();
    if (call->tokenHash.empty()) {
        // Every game start asks: a device that names its variant needs no store, and is answered
        // at once even while the store is busy or away. Only a new player waits for the turn.
        bool needsTurn = false;
        ConfigService::Response answer =
            config.Handle(config.Path(), http::ParseQuery(call->request.query), [&] {
                needsTurn = true;
                return uint64_t(0);
            });
        if (!needsTurn) return done(ConfigHttpAnswer(answer));
    }
    context.OnStore(std::move(done), [&context, call](Store& store) {
        ConfigService::Query query = http::ParseQuery(call->request.query);
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (player && player->variant == 0) {
            // A player from before the variants file: the turn gives them one, kept from now on.
            player->variant = context.AssignVariant(store);
            if (player->variant != 0) store.SetVariantOnce(player->id, player->variant);
        }
        if (player && player->variant != 0) {
            query.erase("_ID_ADS");
            query.emplace("_ID_ADS", std::to_string(player->variant));
        }
        ConfigService::Response answer = context.Config().Handle(context.Config().Path(), query, [&] {
            return static_cast<uint64_t>(store.TakeCounter(ApiContext::VARIANT_TURN));
        });
        return ConfigHttpAnswer(answer);
    });
}

} // namespace api

// POST /v1/players, POST /v1/players/claim, GET and DELETE /v1/me, POST /v1/me/name, POST /v1/me/link.
#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"
#include "server/api/NameGenerator.h"
#include "server/api/Tokens.h"

namespace api {

namespace {

// Ids drawn before CreatePlayer gives up with a 500; each failed insert is answered with a fresh
// random id.
constexpr int ID_ATTEMPTS = 3;
// 12 bytes fill whole Base64 groups: 12 / 3 * 4 = 16 characters, with no padding to deal with.
constexpr size_t ID_BYTES = 12;
// NewLinkCode writes codes of this length and ClaimPlayer refuses others; its error text spells
// out the 8, so change them together.
constexpr size_t LINK_CODE_LENGTH = 8;
// No 0/O, 1/I/L: a code is read off one screen and typed on another.
constexpr const char* LINK_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
// Saves a write on busy players: the seen time is stored again only once it is more than a minute
// old.
constexpr int64_t SEEN_EVERY_MS = 60 * 1000;

Json::Value PlayerJson(const StorePlayer& player) {
    Json::Value body(Json::objectValue);
    body["player"] = player.id;
    body["name"] = player.name;
    body["variant"] = player.variant;
    return body;
}

std::string NewLinkCode() {
    const std::string alphabet = LINK_ALPHABET;
    std::string code;
    while (code.size() < LINK_CODE_LENGTH) {
        // Bytes past the last whole multiple of the alphabet are dropped, so no letter is likelier.
        for (unsigned char c : tokens::RandomBytes(16)) {
            // The alphabet has 31 characters and 256 % 31 is 8, so bytes 0 to 247 count and 248 to
            // 255 are skipped. Byte 100 gives 100 % 31 = 7, "H". The size is tested again here
            // because 16 bytes usually hold more than the 8 letters needed.
            if (c < 256 - 256 % alphabet.size() && code.size() < LINK_CODE_LENGTH)
                code += alphabet[c % alphabet.size()];
        }
    }
    return code;
}

// The language of the generated name: "fr" or the default.
std::optional<std::string> NameLanguage(const HttpRequest& request, HttpResponse& refusal) {
    // No body is a valid request: the empty language makes names::Draw use the English lists.
    if (request.body.empty()) return std::string();
    std::optional<Json::Value> body = ReadObject(request, refusal);
    if (!body) return std::nullopt;
    std::optional<std::string> language = StringMember(*body, "lang", refusal);
    // StringMember gives nullopt both for a missing member and for one of the wrong type; only the
    // status tells them apart. That is why callers must set it to 0 before they call this.
    if (refusal.status) return std::nullopt;
    return language.value_or("");
}

} // namespace

HttpResponse Unauthorized() {
    HttpResponse response =
        Error(401, "unauthorized", "a valid player token is needed (Authorization: Bearer TOKEN)");
    response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

// Runs inside store work, as it reads the player by token hash and may write the seen time. The
// returned player still carries the seen time from before that write.
std::optional<StorePlayer> Authenticate(ApiContext& context, Store& store, const ApiCall& call) {
    if (call.tokenHash.empty()) return std::nullopt;
    std::optional<StorePlayer> player = store.PlayerByToken(call.tokenHash);
    const int64_t now = context.NowMs();
    if (player && player->seenMs < now - SEEN_EVERY_MS) store.TouchPlayer(player->id, now);
    return player;
}

void CreatePlayer(ApiContext& context, ApiCallPtr call, HttpDone done) {
    const int64_t now = context.NowMs();
    // Take answers 0 to go on, so the branch runs only with seconds to wait. It comes before the
    // body is parsed and before any store work, so a refused request costs little.
    if (const int32_t wait = context.Creations().Take(call->request.clientAddress, now))
        return done(RetryLater(429, "rate_limited", "too many new players from this address", wait));
    HttpResponse refusal;
    refusal.status = 0;
    std::optional<std::string> language = NameLanguage(call->request, refusal);
    if (!language) return done(refusal);
    context.OnStore(std::move(done), [&context, language = *language, now](Store& store) {
        StorePlayer player;
        player.name = names::Draw(language);
        player.createdMs = player.seenMs = now;
        // The store is given only the hash; the token itself leaves in this one answer and cannot
        // be read back later. It stays the same over the id attempts.
        const std::string token = tokens::NewToken();
        for (int attempt = 0; attempt < ID_ATTEMPTS; ++attempt) {
            player.id = tokens::Base64Url(tokens::RandomBytes(ID_BYTES));
            // Only the first attempt takes a turn of the variant counter, so an id that is already
            // in use does not skip a variant for the next player.
            if (attempt == 0) player.variant = context.AssignVariant(store);
            if (store.CreatePlayer(player, tokens::Sha256Hex(token))) {
                Json::Value body = PlayerJson(player);
                body["token"] = token;
                return Json(201, body);
            }
        }
        return Error(500, "internal", "no free player id");
    });
}

void ClaimPlayer(ApiContext& context, ApiCallPtr call, HttpDone done) {
    const int64_t now = context.NowMs();
    // Every try counts, good or bad: a code cannot be guessed at the rate a client can send.
    if (const int32_t wait = context.Claims().Take(call->request.clientAddress, now))
        return done(
            RetryLater(429, "too_many_attempts", "too many link codes tried from this address", wait));
    HttpResponse refusal;
    refusal.status = 0;
    std::optional<Json::Value> body = ReadObject(call->request, refusal);
    if (!body) return done(refusal);
    std::optional<std::string> code = StringMember(*body, "code", refusal);
    // The wrong type must be answered before the missing member, since code is nullopt in both
    // cases.
    if (refusal.status) return done(refusal);
    if (!code) return done(Error(400, "missing_field", "\"code\" is needed"));
    // Codes may be typed in lower case and in groups: "abcd-efgh" becomes "ABCDEFGH". The result
    // must match what NewLinkCode made letter for letter, because the store compares hashes.
    std::string normal;
    for (char c : *code) {
        if (c == ' ' || c == '-') continue;
        normal += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    // A code that could never have been issued, such as one with a 0 or an O, is answered here
    // without taking a store worker.
    if (normal.size() != LINK_CODE_LENGTH || normal.find_first_not_of(LINK_ALPHABET) != std::string::npos)
        return done(Error(400, "bad_code", "a link code has 8 letters and digits"));
    context.OnStore(std::move(done), [&context, normal, now](Store& store) {
        std::optional<std::string> player = store.TakeLinkCode(tokens::Sha256Hex(normal), now);
        if (!player) return Error(404, "unknown_code", "that code is unknown, used or expired");
        const std::string token = tokens::NewToken();
        // The claiming device gets a token of its own, so no device has to hand over the one it
        // uses.
        store.AddDevice(*player, tokens::Sha256Hex(token), now);
        // Reading the player back through the new token fetches the name and variant for the
        // answer, and notices a player deleted since the code was made.
        std::optional<StorePlayer> found = store.PlayerByToken(tokens::Sha256Hex(token));
        if (!found) return Error(404, "unknown_code", "that player is gone");
        Json::Value answer = PlayerJson(*found);
        answer["token"] = token;
        return Json(200, answer);
    });
}

void GetMe(ApiContext& context, ApiCallPtr call, HttpDone done) {
    context.OnStore(std::move(done), [&context, call](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        Json::Value body = PlayerJson(*player);
        body["created_ms"] = Json::Int64(player->createdMs);
        return Json(200, body);
    });
}

void DeleteMe(ApiContext& context, ApiCallPtr call, HttpDone done) {
    context.OnStore(std::move(done), [&context, call](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        store.DeletePlayer(player->id);
        Json::Value body(Json::objectValue);
        body["deleted"] = player->id;
        return Json(200, body);
    });
}

void RenameMe(ApiContext& context, ApiCallPtr call, HttpDone done) {
    HttpResponse refusal;
    refusal.status = 0;
    // The body is read before the store work starts, so a malformed one gets its 400 without a
    // look at the token.
    std::optional<std::string> language = NameLanguage(call->request, refusal);
    if (!language) return done(refusal);
    context.OnStore(std::move(done), [&context, call, language = *language](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        player->name = names::Draw(language);
        store.SetName(player->id, player->name);
        return Json(200, PlayerJson(*player));
    });
}

void LinkMe(ApiContext& context, ApiCallPtr call, HttpDone done) {
    context.OnStore(std::move(done), [&context, call](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        // The time is read on the worker, so waiting in the queue does not shorten the life of the
        // code.
        const int64_t now = context.NowMs();
        const std::string code = NewLinkCode();
        // Only the hash is kept, and ClaimPlayer looks it up by hashing what was typed. With the
        // default limit of 600000 ms the code ends ten minutes from now and expires_in is 600.
        store.PutLinkCode(tokens::Sha256Hex(code), player->id, now + context.Limits().linkCodeMs, now);
        Json::Value body(Json::objectValue);
        body["code"] = code;
        body["expires_in"] = Json::Int64(context.Limits().linkCodeMs / 1000);
        return Json(201, body);
    });
}

} // namespace api

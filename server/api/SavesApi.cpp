// GET and PUT /v1/me/saves/{slot}: a cloud slot with versions. A write names the version it
// replaces (If-Match) or creates the slot (If-None-Match: *); the slot's metadata travels in headers.
#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"
#include "server/api/Tokens.h"

#include <charconv>

namespace api {

namespace {

// The "bad_slot" texts in GetSave and PutSave name this limit in words, as the "bad_field" text
// does for the description's.
constexpr size_t MAX_SLOT = 64;
constexpr size_t MAX_DESCRIPTION = 200;
constexpr const char* PLAY_TIME = "x-play-time";
constexpr const char* PROGRESS = "x-progress";
constexpr const char* DESCRIPTION = "x-description";

// Compares plain ASCII ranges, so the answer does not depend on the locale and accented letters
// are refused.
bool SlotName(const std::string& slot) {
    if (slot.empty() || slot.size() > MAX_SLOT) return false;
    for (char c : slot) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// Takes the text only if all of it is a number: from_chars stops at the "a" of "12a", which the
// pointer test catches. Leading spaces, a "+" and values beyond 64 bits are refused too, and min
// rules out negatives.
std::optional<int64_t> Decimal(const std::string& text, int64_t min) {
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min)
        return std::nullopt;
    return value;
}

// An entity tag is a quoted string in HTTP: version 7 is sent as "7" with its quotes, which
// PutSave strips again from If-Match.
std::string Tag(int64_t version) {
    return "\"" + std::to_string(version) + "\"";
}

// The slot's bytes with its version and metadata, as GET answers it and a stale write gets it back.
HttpResponse SaveAnswer(int status, const StoreSave& save) {
    HttpResponse response;
    response.status = status;
    response.contentType = "application/octet-stream";
    response.body = save.bytes;
    response.headers = {{"ETag", Tag(save.version)},
                        {"X-Play-Time", std::to_string(save.playTime)},
                        {"X-Progress", std::to_string(save.progress)},
                        {"X-Description", save.description},
                        {"Cache-Control", "no-store"}};
    return response;
}

} // namespace

void GetSave(ApiContext& context, ApiCallPtr call, HttpDone done) {
    const std::string slot = call->params.at(0);
    if (!SlotName(slot))
        return done(Error(400, "bad_slot", "a slot name is 1 to 64 letters, digits, _ or -"));
    context.OnStore(std::move(done), [&context, call, slot](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        std::optional<StoreSave> save = store.GetSave(player->id, slot);
        if (!save) return Error(404, "no_save", "nothing is stored in that slot");
        return SaveAnswer(200, *save);
    });
}

// Checks all that needs no store first, so a malformed write never takes a worker. The version
// itself is compared by the store's PutSave, in the same call that writes, and not read beforehand
// here.
void PutSave(ApiContext& context, ApiCallPtr call, HttpDone done) {
    const HttpRequest& request = call->request;
    const std::string slot = call->params.at(0);
    if (!SlotName(slot))
        return done(Error(400, "bad_slot", "a slot name is 1 to 64 letters, digits, _ or -"));
    if (request.body.size() > context.Limits().maxSaveBytes)
        return done(
            Error(413, "too_large",
                  "a slot holds at most " + std::to_string(context.Limits().maxSaveBytes) + " bytes"));
    const bool create = request.HasHeader("if-none-match");
    const bool replace = request.HasHeader("if-match");
    // A write without a condition is refused, as it could silently replace what another device
    // saved.
    if (!create && !replace)
        return done(Error(428, "precondition_required",
                          "name the version you replace (If-Match) or create the slot (If-None-Match: *)"));
    if (create && replace) return done(Error(400, "bad_precondition", "If-Match or If-None-Match, not both"));
    // 0 stands for "the slot must be empty" and is what a create sends to the store.
    int64_t expected = 0;
    if (create && request.Header("if-none-match") != "*")
        return done(Error(400, "bad_precondition", "If-None-Match takes * only"));
    if (replace) {
        std::string tag = request.Header("if-match");
        // Quotes are optional: "7" and a bare 7 both give version 7. A weak tag (W/"7") or * is
        // not a number and gets the 400.
        if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
        // The minimum of 1 matters: an If-Match of 0 would otherwise pass for a create.
        std::optional<int64_t> version = Decimal(tag, 1);
        if (!version)
            return done(Error(400, "bad_precondition", "If-Match takes a version this server gave"));
        expected = *version;
    }
    StoreSave save;
    save.bytes = request.body;
    save.sha256 = tokens::Sha256Hex(save.bytes);
    save.modifiedMs = context.NowMs();
    // A header that is absent leaves the field at the default of StoreSave; one that is present
    // must parse.
    if (request.HasHeader(PLAY_TIME)) {
        std::optional<int64_t> value = Decimal(request.Header(PLAY_TIME), 0);
        if (!value) return done(Error(400, "bad_field", "X-Play-Time is whole seconds"));
        save.playTime = *value;
    }
    if (request.HasHeader(PROGRESS)) {
        std::optional<int64_t> value = Decimal(request.Header(PROGRESS), 0);
        if (!value) return done(Error(400, "bad_field", "X-Progress is a whole number"));
        save.progress = *value;
    }
    save.description = request.Header(DESCRIPTION);
    // SaveAnswer sends this text back as a header, so a line break or other control character must
    // not get in. The limit counts bytes: "é" takes two in UTF-8, so 100 of them fit.
    bool plain = CleanText(save.description) && save.description.size() <= MAX_DESCRIPTION;
    // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and fail the 0x20 test.
    for (unsigned char c : save.description)
        plain = plain && c >= 0x20 && c != 0x7f;
    if (!plain) return done(Error(400, "bad_field", "X-Description is a line of at most 200 bytes"));

    context.OnStore(std::move(done), [&context, call, slot, expected, save = std::move(save)](Store& store) {
        std::optional<StorePlayer> player = Authenticate(context, store, *call);
        if (!player) return Unauthorized();
        StoreSaveWrite write =
            store.PutSave(player->id, slot, expected, save, context.Limits().keptSaveVersions);
        // The client's version is not the stored one. If the slot holds a save, the 412 carries
        // its bytes, version and metadata, so the client can settle the conflict without another
        // GET.
        if (write.outcome == StoreSaveWrite::Outcome::STALE) {
            if (!write.stored)
                return Error(412, "stale", "the slot is empty: create it with If-None-Match: *");
            return SaveAnswer(412, *write.stored);
        }
        Json::Value body(Json::objectValue);
        body["version"] = Json::Int64(write.stored->version);
        // Only a write that filled an empty slot is a 201; replacing version 3, for example, has
        // expected 3 and answers 200. Outcomes other than STALE must come with stored set, as it
        // is read here without a test.
        const bool created = write.outcome == StoreSaveWrite::Outcome::WRITTEN && expected == 0;
        HttpResponse response = Json(created ? 201 : 200, body);
        response.headers.emplace_back("ETag", Tag(write.stored->version));
        return response;
    });
}

} // namespace api

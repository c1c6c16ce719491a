// POST /v1/events: a batch of analytics events, stored with the player, session, build and user
// properties for plain SQL (docs/ONLINE.md has the queries).
#include "server/api/ApiCall.h"
#include "server/api/ApiJson.h"

namespace api {

namespace {

constexpr size_t MAX_NAME = 64;
constexpr size_t MAX_TEXT = 128;

// Bytes outside ASCII fall in none of the ranges, so accented letters are refused along with
// capitals, spaces and hyphens.
bool EventName(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// An object of plain values (text, numbers, true and false), as the analytics service sends.
bool FlatObject(const Json::Value& value) {
    if (!value.isObject()) return false;
    for (const std::string& name : value.getMemberNames()) {
        const Json::Value& member = value[name];
        // size() counts bytes, so a name of two-byte letters may have 32 of them at most.
        if (!CleanText(name) || name.size() > MAX_NAME) return false;
        // A string must be clean text, and anything else must be a number or a boolean. Null,
        // lists and nested objects therefore fail, which keeps the stored JSON one level deep.
        if (member.isString() ? !CleanText(member.asString()) : !(member.isNumeric() || member.isBool()))
            return false;
    }
    return true;
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

} // namespace

// The whole batch is checked before any of it goes to the store, so one bad event refuses all of
// them and a client can send the corrected batch again without doubling the good ones.
void PostEvents(ApiContext& context, ApiCallPtr call, HttpDone done) {
    HttpResponse refusal;
    refusal.status = 0;
    std::optional<Json::Value> body = ReadObject(call->request, refusal, context.Limits().maxEventsBytes);
    if (!body) return done(refusal);
    std::optional<std::string> session = StringMember(*body, "session", refusal);
    std::optional<std::string> build = StringMember(*body, "build", refusal);
    // One check serves both reads above: either sets the status on a wrong type, while a missing
    // member leaves it at 0 and is later stored as empty text.
    if (refusal.status) return done(refusal);
    if (session.value_or("").size() > MAX_TEXT || build.value_or("").size() > MAX_TEXT)
        return done(Error(400, "bad_field", "\"session\" and \"build\" are short texts"));
    // The default stands in only for a missing member. An explicit null is returned as null, and
    // FlatObject refuses it.
    const Json::Value properties = body->get("user_properties", Json::Value(Json::objectValue));
    if (!FlatObject(properties))
        return done(Error(400, "bad_field", "\"user_properties\" is an object of values"));
    const Json::Value& list = (*body)["events"];
    if (!list.isArray()) return done(Error(400, "missing_field", "\"events\" (a list) is needed"));
    if (list.size() > context.Limits().maxEvents)
        return done(Error(413, "too_many_events",
                          "at most " + std::to_string(context.Limits().maxEvents) + " events a batch"));
    // Taken once, so all events of a batch share one time of receipt.
    const int64_t now = context.NowMs();
    std::vector<StoreEvent> events;
    for (const Json::Value& entry : list) {
        if (!entry.isObject()) return done(Error(400, "bad_field", "each event is an object"));
        std::optional<std::string> name = StringMember(entry, "name", refusal);
        std::optional<int64_t> time = IntMember(entry, "time_ms", refusal);
        if (refusal.status) return done(refusal);
        if (!name || !EventName(*name))
            return done(Error(400, "bad_field", "an event's \"name\" is lower-case letters, digits and _"));
        const Json::Value params = entry.get("params", Json::Value(Json::objectValue));
        if (!FlatObject(params))
            return done(Error(400, "bad_field", "an event's \"params\" is an object of values"));
        StoreEvent event;
        event.receivedMs = now;
        // A missing client time is stored as 0, the same as a sent 0. The value is kept as the
        // client gave it, with no range check.
        event.clientMs = time.value_or(0);
        event.session = session.value_or("");
        event.build = build.value_or("");
        event.name = *name;
        event.paramsJson = Compact(params);
        // The batch's properties are repeated in each event, so a stored event can be queried
        // without its neighbours.
        event.userPropertiesJson = Compact(properties);
        events.push_back(std::move(event));
    }
    // The lambda is mutable because the worker fills in the player on its captured events; the id
    // is not known until the token has been looked up.
    context.OnStore(std::move(done), [&context, call, events = std::move(events)](Store& store) mutable {
        // Events without a token are stored with no player set, but a token that matches no player
        // refuses the batch.
        if (!call->tokenHash.empty()) {
            std::optional<StorePlayer> player = Authenticate(context, store, *call);
            if (!player) return Unauthorized();
            for (StoreEvent& event : events)
                event.player = player->id;
        }
        // An empty list is valid: it skips the write and is answered with 202 and "stored" 0.
        if (!events.empty()) store.AddEvents(events);
        Json::Value answer(Json::objectValue);
        answer["stored"] = static_cast<Json::UInt64>(events.size());
        return Json(202, answer);
    });
}

} // namespace api

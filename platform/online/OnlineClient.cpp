/*
 * Keeps the device's account and talks to the server for it, either at once through Call or by way
 * of a durable queue. Update sends one queued record at a time and waits for its answer, which
 * removes the record, puts it off, or settles a conflict over a save slot. A record stays in the
 * queue until its answer has been dealt with, so one cut short by the end of the game is sent
 * again. Without an account nothing queued goes out, and Park stops it too.
 */
#include "platform/online/OnlineClient.h"

#include "platform/online/OnlineJson.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"

#include <algorithm>
#include <cstdlib>

namespace {

const std::string SAVES_PREFIX = "/v1/me/saves/";

// No answer, a timeout, too many requests or a server error: the same request may succeed later,
// so its record stays. Other failures count as final, but _OnRecordAnswer deals with a 401 and a
// slot's 412 before it asks this.
bool IsTransient(int code) {
    return code == engine::HTTP_FAILED || code == 408 || code == 429 || code >= 500;
}

bool IsSuccess(int code) {
    return code >= 200 && code < 300;
}

// Tokens are base64url; anything else in a header would be someone else's text.
bool IsToken(const std::string& token) {
    if (token.size() < 16 || token.size() > 256) return false;
    return std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '=';
    });
}

// Reads the account file as well as the server's answers. Only the token is a must; the player may
// come as text or as a number, 42 becoming "42". madeHere is left for the caller to set.
std::optional<OnlineClient::Account> AccountOf(const Json::Value& object) {
    OnlineClient::Account account;
    std::optional<std::string> token = OnlineJson::Text(object, "token");
    if (!token || !IsToken(*token)) return std::nullopt;
    account.token = *token;
    if (std::optional<std::string> player = OnlineJson::Text(object, "player")) {
        account.player = *player;
    } else if (std::optional<int64_t> number = OnlineJson::Integer(object, "player")) {
        account.player = std::to_string(*number);
    }
    if (std::optional<std::string> name = OnlineJson::Text(object, "name", 64)) account.name = *name;
    return account;
}

std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

} // namespace

// Members are set up in the order of their declaration, so _directory has to be declared before
// _queue, whose path is built from it.
OnlineClient::OnlineClient(std::string baseURL, std::string directory)
    : _baseURL(std::move(baseURL)), _directory(WithSlash(std::move(directory))),
      _queue(_directory + QUEUE_FILE) {
    while (!_baseURL.empty() && _baseURL.back() == '/')
        _baseURL.pop_back();
    engine::FileUtils::getInstance()->createDirectory(_directory);
    if (!_queue.Load()) engine::log("online: the queue could not be read back; starting an empty one");
    _LoadAccount();
}

OnlineClient::~OnlineClient() = default;

std::string OnlineClient::SlotOfPath(const std::string& path) {
    return path.rfind(SAVES_PREFIX, 0) == 0 ? path.substr(SAVES_PREFIX.size()) : std::string();
}

// Reads only the form in seconds; a date holds other characters and gives nothing. At most 9
// digits pass, so strtol cannot overflow even a 32-bit long, and the result is capped at
// MAX_PAUSE.
std::optional<double> OnlineClient::RetryAfter(const engine::HttpResult& result) {
    std::string text = result.header("Retry-After");
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return std::nullopt;
    return std::min(MAX_PAUSE, static_cast<double>(std::strtol(text.c_str(), nullptr, 10)));
}

// False leaves the client without an account, and the next SignIn asks for a new player.
bool OnlineClient::_LoadAccount() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = _directory + ACCOUNT_FILE;
    if (!files->isFileExist(path)) return false;
    std::string text = files->getStringFromFile(path, 64 * 1024);
    std::optional<Json::Value> object =
        OnlineJson::ReadObject(std::vector<uint8_t>(text.begin(), text.end()));
    std::optional<Account> account = object ? AccountOf(*object) : std::nullopt;
    if (!account) {
        engine::log("online: %s does not hold an account; signing in afresh", path.c_str());
        return false;
    }
    // Files from before the mark, like unreadable ones, read as shared: the slots are read first.
    account->madeHere = (*object)["made_here"].isBool() && (*object)["made_here"].asBool();
    _account = *account;
    return true;
}

bool OnlineClient::_SaveAccount() const {
    Json::Value object(Json::objectValue);
    object["player"] = _account.player;
    object["token"] = _account.token;
    object["name"] = _account.name;
    object["made_here"] = _account.madeHere;
    // The token is the player's key: no one else on the machine reads it.
    return engine::FileUtils::getInstance()->writeStringDurably(OnlineJson::Write(object),
                                                                _directory + ACCOUNT_FILE, 0600);
}

bool OnlineClient::_TakeAccount(const engine::HttpResult& result, bool madeHere) {
    std::optional<Json::Value> object = OnlineJson::ReadObject(result.body);
    std::optional<Account> account = object ? AccountOf(*object) : std::nullopt;
    if (!account) return false;
    account->madeHere = madeHere;
    _account = *account;
    if (!_SaveAccount()) engine::log("online: the account could not be kept; it lasts for this run only");
    return true;
}

// Any answer below 500 shows that the server is there, a refusal too. A parked client stays
// NOT_CONNECTED whatever answers still come in.
void OnlineClient::_Seen(const engine::HttpResult& result) {
    if (_parked) return;
    if (result.code == engine::HTTP_FAILED || result.code >= 500) {
        if (IsSignedIn()) _state = State::OFFLINE;
    } else if (IsSignedIn()) {
        _state = State::ONLINE;
    }
}

void OnlineClient::_Send(const std::string& method, const std::string& path, std::vector<uint8_t> body,
                         std::vector<std::string> headers, bool authorised, Done done) {
    engine::HttpRequest request;
    request.method = method;
    request.url = _baseURL + path;
    request.headers = std::move(headers);
    bool typed = std::any_of(request.headers.begin(), request.headers.end(),
                             [](const std::string& h) { return h.rfind("Content-Type:", 0) == 0; });
    if (!body.empty() && !typed) request.headers.push_back("Content-Type: application/json");
    request.body = std::move(body);
    if (authorised && IsSignedIn()) request.headers.push_back("Authorization: Bearer " + _account.token);
    // Callers capture the client in done, so the check of this pointer must come before it: an
    // answer may arrive when the client is gone.
    std::weak_ptr<Alive> alive = _alive;
    engine::HttpClient::getInstance()->send(std::move(request),
                                            [alive, done = std::move(done)](engine::HttpResult result) {
                                                if (alive.expired()) return;
                                                // An oversized answer is dropped whole, with its
                                                // code and headers, so callers do not read part of
                                                // it.
                                                if (result.body.size() > MAX_ANSWER_SIZE) result = {};
                                                if (done) done(result);
                                            });
}

// With an account this only checks it, and any answer but 401 is a success, so the game can go on
// offline. Without one it asks for a new player, and anything but a usable account is a failure.
// One runs at a time: a second call fails at once, and Update sends nothing meanwhile.
void OnlineClient::SignIn(std::function<void(bool, std::string)> done) {
    if (_signingIn) {
        if (done) done(false, "sign-in under way");
        return;
    }
    _signingIn = true;
    _parked = false;
    _state = State::CONNECTING;
    if (IsSignedIn()) {
        _Send("GET", "/v1/me", {}, {}, true, [this, done](const engine::HttpResult& result) {
            _signingIn = false;
            if (result.code == 401) {
                _Revoked();
                if (done) done(false, "this device was signed out");
                return;
            }
            if (IsSuccess(result.code)) {
                std::optional<Json::Value> object = OnlineJson::ReadObject(result.body);
                std::optional<std::string> name =
                    object ? OnlineJson::Text(*object, "name", 64) : std::nullopt;
                if (name && *name != _account.name) {
                    _account.name = *name;
                    _SaveAccount();
                }
            }
            // The account is this device's own: offline, it plays on and its writes wait.
            _state = IsTransient(result.code) ? State::OFFLINE : State::ONLINE;
            if (done) done(true, "");
        });
        return;
    }
    const std::string body = NameRequestBody();
    _Send("POST", "/v1/players", std::vector<uint8_t>(body.begin(), body.end()), {}, false,
          [this, done](const engine::HttpResult& result) {
              _signingIn = false;
              // A code entered meanwhile gave this device its player: the new one is not taken.
              if (IsSignedIn()) {
                  if (done) done(true, "");
                  return;
              }
              if (IsSuccess(result.code) && _TakeAccount(result, true)) {
                  _state = State::ONLINE;
                  if (done) done(true, "");
                  return;
              }
              _state = State::NOT_CONNECTED;
              // NetworkGameServices compares this text with NO_ANSWER to decide on a retry, so the
              // two must stay the same.
              std::string why = result.code == engine::HTTP_FAILED
                                    ? "no answer from the server"
                                    : "server answered " + std::to_string(result.code);
              engine::log("online: sign-in failed: %s", why.c_str());
              if (done) done(false, why);
          });
}

// The queue is left alone: its records wait until there is an account again.
void OnlineClient::SignOut() {
    _account = {};
    _state = State::NOT_CONNECTED;
    engine::FileUtils::getInstance()->removeFile(_directory + ACCOUNT_FILE);
}

std::string OnlineClient::NameRequestBody() const {
    if (_nameLanguage.empty()) return "{}";
    Json::Value body(Json::objectValue);
    body["lang"] = _nameLanguage;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, body);
}

void OnlineClient::SetName(const std::string& name) {
    if (!IsSignedIn() || name == _account.name) return;
    _account.name = name;
    _SaveAccount();
}

void OnlineClient::SharePlayer() {
    if (!IsSoleDevice()) return;
    _account.madeHere = false;
    if (!_SaveAccount()) engine::log("online: the account could not be kept after sharing it");
}

// Stops the queue and holds the state, but does not stop Call, so callers look at IsParked
// themselves. SignIn ends it.
void OnlineClient::Park() {
    _parked = true;
    _state = State::NOT_CONNECTED;
}

void OnlineClient::_Revoked() {
    engine::log("online: the server no longer knows this device; signed out, local progress kept");
    // Signed out first, so that the handler finds the client without an account.
    SignOut();
    if (_signedOut) _signedOut();
}

// A refused code leaves the account as it was. A joined player counts as shared, hence madeHere
// false.
void OnlineClient::Claim(const std::string& code, std::function<void(bool)> done) {
    Json::Value object(Json::objectValue);
    object["code"] = code;
    std::string text = OnlineJson::Write(object);
    _Send("POST", "/v1/players/claim", std::vector<uint8_t>(text.begin(), text.end()), {}, false,
          [this, done](const engine::HttpResult& result) {
              _Seen(result);
              bool joined = IsSuccess(result.code) && _TakeAccount(result, false);
              if (joined) {
                  // With the versions cleared, the next write of a slot can only create, so a copy
                  // the joined player has is met as a conflict and not overwritten.
                  _state = State::ONLINE;
                  // The versions seen belonged to the player this device was before.
                  _queue.ClearVersions();
              }
              if (done) done(joined);
          });
}

void OnlineClient::Call(const std::string& method, const std::string& path, const std::string& body,
                        Done done, std::vector<std::string> headers) {
    _Send(method, path, std::vector<uint8_t>(body.begin(), body.end()), std::move(headers), true,
          [this, done](const engine::HttpResult& result) {
              _Seen(result);
              // Several calls may come back with 401; only the first still finds an account, so
              // the sign-out is reported once.
              if (result.code == 401 && IsSignedIn()) _Revoked();
              if (done) done(result);
          });
}

// The new record takes over the id of the waiting one before it replaces it. One already being
// sent is left alone and the new one is added beside it, since the answer must remove only what
// the server has seen.
bool OnlineClient::EnqueueReplacing(OnlineRecord record) {
    const OnlineRecord* waiting = _queue.FindKey(record.key);
    if (waiting && !_InFlight(waiting)) {
        record.id = waiting->id;
        return _queue.Replace(record);
    }
    return _queue.Add(std::move(record));
}

bool OnlineClient::Enqueue(OnlineRecord record) {
    return _queue.Add(std::move(record));
}

bool OnlineClient::EnqueueMerged(OnlineRecord record,
                                 const std::function<std::string(const std::string&)>& merge) {
    const OnlineRecord* waiting = _queue.FindKey(record.key);
    // The record being sent keeps its body: what the server gets and what is removed must agree.
    if (waiting && !_InFlight(waiting)) return _queue.Update(waiting->id, merge(waiting->body));
    return _queue.Add(std::move(record));
}

// One record at a time: the answer to a slot's write brings the version that the next write of
// that slot must name.
void OnlineClient::Update(double dt) {
    if (_wait > 0) _wait -= dt;
    if (_sending || _wait > 0 || _parked || !IsSignedIn() || _signingIn) return;
    if (const OnlineRecord* next = _Next()) _SendRecord(*next);
}

// A held record does not block those behind it. The pointer is into the queue and good only until
// the queue changes.
const OnlineRecord* OnlineClient::_Next() const {
    for (const OnlineRecord& record : _queue.Records())
        if (!_hold || !_hold(record)) return &record;
    return nullptr;
}

void OnlineClient::_SendRecord(const OnlineRecord& record) {
    std::vector<std::string> headers = record.headers;
    std::vector<uint8_t> body;
    if (record.binary) {
        body = OnlineJson::FromBase64(record.body).value_or(std::vector<uint8_t>{});
        headers.push_back("Content-Type: application/octet-stream");
    } else {
        body.assign(record.body.begin(), record.body.end());
    }
    std::string slot = SlotOfPath(record.path);
    if (record.method == "PUT" && !slot.empty()) {
        // If the server's version is "7" and this device knows "6", If-Match makes the server
        // answer 412 rather than take the write.
        std::string version = _queue.Version(slot);
        // A device that never saw the slot only creates it: a player's progress is never
        // overwritten blindly.
        headers.push_back(version.empty() ? "If-None-Match: *" : "If-Match: " + version);
    }
    _sending = true;
    _sendingId = record.id;
    uint64_t id = record.id;
    _Send(record.method, record.path, std::move(body), std::move(headers), true,
          [this, id](const engine::HttpResult& result) { _OnRecordAnswer(id, result); });
}

// Waits for the longer of the client's own pause and the server's wish, then doubles the pause up
// to MAX_PAUSE: with a pause of 4 s and a Retry-After of 30 it waits 30, and the next pause is 8.
void OnlineClient::_Retry(const engine::HttpResult& result) {
    _wait = std::max(_pause, RetryAfter(result).value_or(0.0));
    _pause = std::min(_pause * 2, MAX_PAUSE);
}

void OnlineClient::_OnRecordAnswer(uint64_t id, const engine::HttpResult& result) {
    _sending = false;
    _Seen(result);
    const auto& records = _queue.Records();
    auto sent =
        std::find_if(records.begin(), records.end(), [id](const OnlineRecord& r) { return r.id == id; });
    if (sent == records.end()) return; // the queue changed under the answer (a new account)
    // A copy, as Remove and Update below change the queue while the handlers still need the
    // record.
    OnlineRecord record = *sent;
    std::string slot = SlotOfPath(record.path);

    if (IsSuccess(result.code)) {
        if (!slot.empty()) {
            std::string version = result.header("ETag");
            if (!version.empty()) _queue.SetVersion(slot, version);
        }
        _queue.Remove(id);
        _pause = FIRST_PAUSE;
        _wait = 0;
        _conflictRounds = 0;
        if (_answered) _answered(record, result);
        return;
    }
    if (result.code == 401) {
        _Revoked();
        return;
    }
    // The server's copy is not the one this device last saw. After too many rounds, or without a
    // version to write against, the record waits as after a failure, and the count starts anew.
    if (result.code == 412 && !slot.empty()) {
        std::string theirs = result.header("ETag");
        if (theirs.empty() || ++_conflictRounds > MAX_CONFLICT_ROUNDS) {
            engine::log("online: the write of slot %s keeps meeting a newer copy; waiting", slot.c_str());
            _conflictRounds = 0;
            _Retry(result);
            return;
        }
        // The handler gives the body to send, or nothing when the server's copy stands; without a
        // handler it stands too.
        std::optional<std::string> mine = _conflict ? _conflict(record, result) : std::nullopt;
        // Either way theirs is now the copy known here: ours goes out against it, or the next save
        // builds on it.
        _queue.SetVersion(slot, theirs);
        if (mine) {
            // Ours holds more play: written over theirs, at once.
            if (*mine != record.body) _queue.Update(id, *mine);
            return;
        }
        _conflictRounds = 0;
        _queue.Remove(id);
        if (_answered) _answered(record, result);
        return;
    }
    if (IsTransient(result.code)) {
        _Retry(result);
        return;
    }
    // Refused for good (a forged or late result, a bad body): the game keeps its own record.
    engine::log("online: the server refused %s %s with %d", record.method.c_str(), record.path.c_str(),
                result.code);
    // Left in the queue, it would be sent again and again and block those behind it.
    _queue.Remove(id);
    _pause = FIRST_PAUSE;
    _conflictRounds = 0;
    if (_answered) _answered(record, result);
}

#pragma once

#include "platform/online/OnlineQueue.h"

#include "engine/io/HttpTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The game's side of the game server: the player's account (its token kept in the save directory,
// readable by its owner only), authorised calls, and the queue of writes that go out oldest first
// whenever the server answers. Main thread only; every answer arrives through the engine's
// HttpClient, so a slow or silent server never holds a frame.
class OnlineClient {
  public:
    enum class State { NOT_CONNECTED, CONNECTING, ONLINE, OFFLINE };

    // The pause after a failed send doubles from the first to the last.
    static constexpr double FIRST_PAUSE = 2;
    static constexpr double MAX_PAUSE = 120;
    // A slot written on two devices at once settles within a few rounds; past them the write
    // waits like any other failure instead of looping.
    static constexpr int MAX_CONFLICT_ROUNDS = 4;
    static constexpr size_t MAX_ANSWER_SIZE = 512 * 1024;
    static constexpr const char* ACCOUNT_FILE = "account.json";
    static constexpr const char* QUEUE_FILE = "queue.json";
    // The error text of a sign-in that got no answer (or a server error): worth trying again.
    static constexpr const char* NO_ANSWER = "no answer from the server";

    struct Account {
        std::string player;
        std::string token;
        std::string name;
        bool madeHere = false; // see IsSoleDevice
    };

    using Done = std::function<void(const engine::HttpResult&)>;
    // The answer to a queued record, once it left the queue: accepted (2xx), refused for good
    // (another 4xx), or a stale slot write settled in the server's favour (412).
    using Answered = std::function<void(const OnlineRecord&, const engine::HttpResult&)>;
    // A stale slot write: the body to write over the server's copy, or nullopt to keep the server's.
    using Conflict =
        std::function<std::optional<std::string>(const OnlineRecord& mine, const engine::HttpResult& theirs)>;

    // `baseURL` "http://host:port" (no trailing slash needed); `directory` the folder of the
    // account and queue files, created when missing.
    OnlineClient(std::string baseURL, std::string directory);
    ~OnlineClient();
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    // Per frame: sends the oldest waiting record not held when its pause is over.
    void Update(double dt);

    State GetState() const { return _state; }
    bool IsSignedIn() const { return !_account.token.empty(); }
    // This device made the player and gave out no code: no other device can have written to
    // the player's slots. Kept with the token.
    bool IsSoleDevice() const { return IsSignedIn() && _account.madeHere; }
    // A code for another device is about to be made: from now on, others may write.
    void SharePlayer();
    const Account& GetAccount() const { return _account; }
    size_t Waiting() const { return _queue.Count(); }
    const OnlineQueue& Queue() const { return _queue; }
    double CurrentPause() const { return _pause; }
    const std::string& BaseURL() const { return _baseURL; }

    // With a kept token: checks it and reads the player (offline: signed in all the same). Without
    // one: creates a player. `done` (success, error text) runs once, from an answer.
    void SignIn(std::function<void(bool, std::string)> done);
    // Forgets the token (its file too); the queue stays for the next account.
    void SignOut();
    // The player signed out on this device: the account stays for the next sign-in, nothing is
    // sent meanwhile. SignIn ends it.
    void Park();
    bool IsParked() const { return _parked; }
    // The name the server drew for the player; kept with the token.
    void SetName(const std::string& name);
    // The language ("en", "fr") the server draws names in, for a new player and a new name.
    void SetNameLanguage(std::string language) { _nameLanguage = std::move(language); }
    // The body of a call that draws a name: {"lang": ...}, or {} with no language set.
    std::string NameRequestBody() const;
    // A second device joins with a code from the first: this device takes the player's new token.
    void Claim(const std::string& code, std::function<void(bool)> done);

    // An authorised call made now, not queued. A 401 signs out.
    void Call(const std::string& method, const std::string& path, const std::string& body, Done done,
              std::vector<std::string> headers = {});
    // On the disk before it returns true; sent as soon as the server answers.
    bool Enqueue(OnlineRecord record);
    // Merges into the waiting record of that key (merge(old body) -> new body), else adds one.
    bool EnqueueMerged(OnlineRecord record, const std::function<std::string(const std::string&)>& merge);
    // Puts the record in place of the waiting one of its key (the newest copy of a slot), else adds it.
    bool EnqueueReplacing(OnlineRecord record);

    void SetAnswered(Answered answered) { _answered = std::move(answered); }
    void SetConflict(Conflict conflict) { _conflict = std::move(conflict); }
    // Runs after a 401 signed the player out.
    void SetSignedOut(std::function<void()> handler) { _signedOut = std::move(handler); }
    // Records for which it answers true stay on the disk but are not sent yet (a batch still
    // filling); the ones behind them go out meanwhile.
    using Hold = std::function<bool(const OnlineRecord&)>;
    void SetHold(Hold hold) { _hold = std::move(hold); }

    // The slot's version as this device last saw it.
    std::string Version(const std::string& slot) const { return _queue.Version(slot); }
    void SetVersion(const std::string& slot, const std::string& version) { _queue.SetVersion(slot, version); }

    // The slot name of a "/v1/me/saves/{slot}" path, empty for any other.
    static std::string SlotOfPath(const std::string& path);
    // Seconds of a Retry-After header (capped at MAX_PAUSE), nullopt when absent or unreadable.
    static std::optional<double> RetryAfter(const engine::HttpResult& result);

  private:
    struct Alive {};

    void _Send(const std::string& method, const std::string& path, std::vector<uint8_t> body,
               std::vector<std::string> headers, bool authorised, Done done);
    const OnlineRecord* _Next() const;
    bool _InFlight(const OnlineRecord* record) const {
        return record && _sending && record->id == _sendingId;
    }
    void _SendRecord(const OnlineRecord& record);
    void _OnRecordAnswer(uint64_t id, const engine::HttpResult& result);
    void _Retry(const engine::HttpResult& result);
    void _Revoked();
    bool _TakeAccount(const engine::HttpResult& result, bool madeHere);
    bool _LoadAccount();
    bool _SaveAccount() const;
    void _Seen(const engine::HttpResult& result);

    std::string _baseURL;
    std::string _directory;
    OnlineQueue _queue;
    Account _account;
    State _state = State::NOT_CONNECTED;
    bool _signingIn = false;
    std::string _nameLanguage;
    bool _parked = false;
    bool _sending = false;
    uint64_t _sendingId = 0;
    double _pause = FIRST_PAUSE;
    double _wait = 0;
    int _conflictRounds = 0;
    Answered _answered;
    Conflict _conflict;
    std::function<void()> _signedOut;
    Hold _hold;
    // Answers that come after this client is gone find it expired.
    std::shared_ptr<Alive> _alive = std::make_shared<Alive>();
};

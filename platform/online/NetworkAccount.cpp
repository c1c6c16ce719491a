/*
 * Connects the game's boards, saves, daily results and player name to the game server through the
 * client. Answers to direct calls come back in lambdas, while answers to records and save
 * conflicts arrive through the two handlers set in the constructor. Boards are kept in memory and
 * in a file, and both server answers and the file pass through ParseBoard. Slots live in memory
 * only and are turned into records and back by SlotRecord and SlotOfAnswer. Update must be called
 * regularly, as it drives the client, the analytics and the one waiting retry.
 */
#include "platform/online/NetworkAccount.h"

#include "platform/online/NetworkGameServices.h"
#include "platform/online/OnlineJson.h"

#include "kvlib/online/kvLeaderboards.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>
#include <cctype>

namespace {

// Bounds the rows taken from one answer before sorting; ParseBoard then cuts them to BOARD_TOP.
constexpr size_t MAX_BOARD_ROWS = 100;
const std::string DAILY_PREFIX = "/v1/daily/";

bool IsSuccess(int code) {
    return code >= 200 && code < 300;
}

// A row without rank, score or name, or with a rank below 1, gives nothing, and ParseBoard skips
// it.
std::optional<NetworkAccount::BoardRow> RowOf(const Json::Value& value) {
    if (!value.isObject()) return std::nullopt;
    std::optional<int64_t> rank = OnlineJson::Integer(value, "rank");
    std::optional<int64_t> score = OnlineJson::Integer(value, "score");
    std::optional<std::string> name = OnlineJson::Text(value, "name", 64);
    if (!rank || !score || !name || *rank < 1) return std::nullopt;
    return NetworkAccount::BoardRow{*rank, *name, *score, false};
}

// Writes the same shape that ParseBoard reads. The "mine" flag is not stored in the row; the
// player's row is repeated under "me", from which ParseBoard sets the flag again.
Json::Value BoardJson(const NetworkAccount::Board& board) {
    Json::Value rows(Json::arrayValue);
    Json::Value me;
    for (const NetworkAccount::BoardRow& row : board.rows) {
        Json::Value one;
        one["rank"] = Json::Int64(row.rank);
        one["name"] = row.name;
        one["score"] = Json::Int64(row.score);
        rows.append(one);
        if (row.mine) me = one;
    }
    Json::Value object;
    object["board"] = board.id;
    object["total"] = Json::Int64(board.total);
    object["rows"] = rows;
    if (!me.isNull()) object["me"] = me;
    return object;
}

std::string BoardPath(const std::string& board) {
    return "/v1/boards/" + board + "?from=1&count=" + std::to_string(NetworkAccount::BOARD_TOP);
}

} // namespace

// _directory is declared before _client and so is ready when the client is built from it. It gets
// a closing slash unless it is empty, since file names are simply appended to it.
NetworkAccount::NetworkAccount(std::string baseURL, std::string directory)
    : _directory(directory.empty() || directory.back() == '/' ? directory : directory + "/"),
      _client(std::move(baseURL), _directory) {
    _client.SetAnswered(
        [this](const OnlineRecord& record, const engine::HttpResult& result) { _Answered(record, result); });
    _client.SetConflict([this](const OnlineRecord& mine, const engine::HttpResult& theirs) {
        return _Conflict(mine, theirs);
    });
    std::string text =
        engine::FileUtils::getInstance()->isFileExist(_directory + BOARDS_FILE)
            ? engine::FileUtils::getInstance()->getStringFromFile(_directory + BOARDS_FILE, 1 << 20)
            : std::string();
    if (std::optional<Json::Value> kept =
            OnlineJson::ReadObject(std::vector<uint8_t>(text.begin(), text.end()))) {
        for (const std::string& id : kept->getMemberNames()) {
            // Each kept board is written out again as text so that it passes the same checks as a
            // server answer. One that does not parse is left out, and the others still load.
            std::string one = OnlineJson::Write((*kept)[id]);
            if (std::optional<Board> board = ParseBoard(id, std::vector<uint8_t>(one.begin(), one.end())))
                _boards[id] = *board;
        }
    }
    kvOnlineAccount::Set(this);
}

NetworkAccount::~NetworkAccount() = default;

void NetworkAccount::InstallFactory(const std::shared_ptr<NetworkAccount>& account) {
    std::weak_ptr<NetworkAccount> weak = account;
    kvGPGServices::SetFactory([weak](const kvGPGServices::Config& config) -> std::unique_ptr<kvGPGServices> {
        std::shared_ptr<NetworkAccount> held = weak.lock();
        if (!held) return nullptr;
        return std::make_unique<NetworkGameServices>(held, config);
    });
}

// A second call destroys the earlier object, so a reference returned by the first call must not be
// kept.
NetworkAnalytics& NetworkAccount::StartAnalytics(std::string build, std::function<bool()> enabled) {
    _analytics = std::make_unique<NetworkAnalytics>(_client, std::move(build), std::move(enabled));
    return *_analytics;
}

void NetworkAccount::Update(double dt) {
    if (_analytics) _analytics->Update(dt);
    _client.Update(dt);
    if (!_again) return;
    _againWait -= dt;
    if (_againWait > 0) return;
    // Moved out and cleared before the call, because the function may call RetryLater itself;
    // clearing afterwards would wipe out the retry it has just set.
    std::function<void()> again = std::move(_again);
    _again = nullptr;
    again();
}

// With a first pause of p, successive calls wait p, 2p, 4p and so on up to MAX_PAUSE. Only an
// empty function sets the pause back to the first, so a caller whose work succeeded should pass
// one.
void NetworkAccount::RetryLater(std::function<void()> again) {
    if (!again) {
        _again = nullptr;
        _againPause = OnlineClient::FIRST_PAUSE;
        return;
    }
    _again = std::move(again);
    _againWait = _againPause;
    _againPause = std::min(_againPause * 2, OnlineClient::MAX_PAUSE);
}

kvOnlineAccount::Status NetworkAccount::GetStatus() const {
    switch (_client.GetState()) {
    case OnlineClient::State::ONLINE:
        return Status::ONLINE;
    case OnlineClient::State::OFFLINE:
        return Status::OFFLINE;
    case OnlineClient::State::CONNECTING:
        return Status::CONNECTING;
    case OnlineClient::State::NOT_CONNECTED:
        break;
    }
    return Status::NOT_CONNECTED;
}

// Gives nothing when the body is not an object with a "rows" array; single bad rows are merely
// skipped. The result has `current` false, and the caller sets it for a fresh answer.
std::optional<NetworkAccount::Board> NetworkAccount::ParseBoard(const std::string& id,
                                                                const std::vector<uint8_t>& body) {
    std::optional<Json::Value> object = OnlineJson::ReadObject(body);
    if (!object || !(*object)["rows"].isArray()) return std::nullopt;
    Board board;
    board.id = id;
    board.total = OnlineJson::Integer(*object, "total").value_or(0);
    for (const Json::Value& value : (*object)["rows"]) {
        if (board.rows.size() >= MAX_BOARD_ROWS) break;
        if (std::optional<BoardRow> row = RowOf(value)) board.rows.push_back(*row);
    }
    // Sorted before the cut, so that the best ranks stay whatever order the rows came in.
    std::sort(board.rows.begin(), board.rows.end(),
              [](const BoardRow& a, const BoardRow& b) { return a.rank < b.rank; });
    if (board.rows.size() > BOARD_TOP) board.rows.resize(BOARD_TOP);
    // A player inside the top is marked in place, so the row is not shown twice. Otherwise the row
    // is added after the cut: ten rows plus a player at rank 57 make eleven, the last one marked.
    // Reading such a board back from the file cuts the eleventh row and adds it again from "me".
    if (std::optional<BoardRow> me = RowOf((*object)["me"])) {
        auto same = std::find_if(board.rows.begin(), board.rows.end(), [&](const BoardRow& row) {
            return row.rank == me->rank && row.name == me->name && row.score == me->score;
        });
        if (same != board.rows.end()) {
            same->mine = true;
        } else {
            me->mine = true;
            board.rows.push_back(*me);
        }
    }
    // The total may be missing or too small: with 0 given and eleven rows, it becomes 11.
    board.total = std::max<int64_t>(board.total, static_cast<int64_t>(board.rows.size()));
    return board;
}

// Rewrites the whole file, with all known boards, each time one is read.
void NetworkAccount::_KeepBoard(const Board& board) {
    _boards[board.id] = board;
    Json::Value all(Json::objectValue);
    for (const auto& [id, kept] : _boards)
        all[id] = BoardJson(kept);
    engine::FileUtils::getInstance()->writeStringDurably(OnlineJson::Write(all), _directory + BOARDS_FILE);
}

std::optional<NetworkAccount::Board> NetworkAccount::_LastBoard(const std::string& id) const {
    auto found = _boards.find(id);
    if (found == _boards.end()) return std::nullopt;
    Board board = found->second;
    // The kept copy was stored with `current` true when it came from the server, so the flag is
    // cleared on the copy handed out.
    board.current = false;
    return board;
}

// The screen is shown in either case: with the fresh board, else the last one read, else an empty
// board with the id and a total of 0. A successful answer that does not parse is treated like a
// failed one.
void NetworkAccount::ShowBoard(const std::string& id) {
    auto show = [this, id](const engine::HttpResult& result) {
        std::optional<Board> board = IsSuccess(result.code) ? ParseBoard(id, result.body) : std::nullopt;
        if (board) {
            board->current = true;
            _KeepBoard(*board);
        } else {
            board = _LastBoard(id);
            if (!board) board = Board{id, 0, {}, false};
        }
        if (_boardScreen) _boardScreen(*board);
    };
    // Without a usable sign-in no request is made; the same function runs at once with a default
    // result, so the screen opens before ShowBoard returns.
    if (!_client.IsSignedIn() || _client.IsParked()) {
        show(engine::HttpResult{});
        return;
    }
    _client.Call("GET", BoardPath(id), "", show);
}

OnlineRecord NetworkAccount::SlotRecord(const std::string& name, const Slot& slot) {
    // The server keeps a description of one plain line.
    std::string description;
    // Keeps printable ASCII only, so a line break cannot end the header early. The limit of 200
    // counts the characters kept, not those read.
    for (char c : slot.description)
        if (c >= 0x20 && c < 0x7f && description.size() < 200) description += c;
    OnlineRecord record;
    record.kind = "save";
    record.method = "PUT";
    record.path = "/v1/me/saves/" + name;
    record.body = OnlineJson::Base64(slot.bytes);
    record.binary = true;
    record.key = "save:" + name;
    // The division drops the rest of a second, so 90500 ms is sent as 90. Negative values are sent
    // as 0.
    record.headers = {"X-Play-Time: " + std::to_string(std::max<int64_t>(0, slot.playedMs) / 1000),
                      "X-Progress: " + std::to_string(std::max<int64_t>(0, slot.progress)),
                      "X-Description: " + description};
    return record;
}

// Works on the headers of a record to be sent as well as on those of an answer, which lets
// _Conflict compare the two; the HttpResult serves only for its header lookup.
int64_t NetworkAccount::PlaySecondsOf(const std::vector<std::string>& headers) {
    engine::HttpResult holder;
    holder.headers = headers;
    const std::string text = holder.header("X-Play-Time");
    // A missing or malformed value counts as no play. Fifteen digits fit in an int64_t, even after
    // SlotOfAnswer multiplies them by 1000.
    if (text.empty() || text.size() > 15 || !std::all_of(text.begin(), text.end(), ::isdigit)) return 0;
    return std::stoll(text);
}

// The reverse of SlotRecord, except that the play time comes back in whole seconds (90500 ms
// returns as 90000) and modifiedMs stays 0.
NetworkAccount::Slot NetworkAccount::SlotOfAnswer(const engine::HttpResult& result) {
    Slot slot;
    slot.bytes = result.body;
    slot.playedMs = PlaySecondsOf(result.headers) * 1000;
    const std::string progress = result.header("X-Progress");
    if (!progress.empty() && progress.size() < 15 && std::all_of(progress.begin(), progress.end(), ::isdigit))
        slot.progress = std::stoll(progress);
    slot.description = result.header("X-Description");
    return slot;
}

// The pointer leads into _slots: KeepSlot for the same name changes what it points to, and joining
// another player makes it invalid.
const NetworkAccount::Slot* NetworkAccount::FindSlot(const std::string& name) const {
    auto found = _slots.find(name);
    return found == _slots.end() ? nullptr : &found->second;
}

// Returns this device's body when its copy wins, or nothing when the server's copy stays. Whole
// seconds are compared: 120 against 90 wins, while 90.9 s against 90.2 s is a tie at 90 and keeps
// the server's copy.
std::optional<std::string> NetworkAccount::_Conflict(const OnlineRecord& mine,
                                                     const engine::HttpResult& theirs) {
    // The rule of the start: the copy with more play wins; equal play keeps the stored one.
    if (PlaySecondsOf(mine.headers) > PlaySecondsOf(theirs.headers)) return mine.body;
    engine::log("online: slot %s on the server holds as much play or more; kept there",
                OnlineClient::SlotOfPath(mine.path).c_str());
    // The server's copy replaces the one in memory, so FindSlot gives the winning bytes from here
    // on.
    KeepSlot(OnlineClient::SlotOfPath(mine.path), SlotOfAnswer(theirs));
    return std::nullopt;
}

void NetworkAccount::_Answered(const OnlineRecord& record, const engine::HttpResult& result) {
    // Other kinds of record need no report here. The prefix must stand at the very start of the
    // path, since the board's name is cut from what follows it.
    if (record.kind != "daily" || record.path.rfind(DAILY_PREFIX, 0) != 0) return;
    kvLeaderboards* boards = kvLeaderboards::Get();
    if (!boards) return;
    // The board is named by the ten characters after the prefix; anything behind them is ignored.
    const std::string board = "daily-" + record.path.substr(DAILY_PREFIX.size(), 10);
    kvScoreOutcome outcome;
    // The starting value, which stays for a status outside 200 to 299 and for an answer that says
    // "accepted": false.
    outcome.state = kvScoreOutcome::State::REFUSED;
    if (IsSuccess(result.code)) {
        std::optional<Json::Value> answer = OnlineJson::ReadObject(result.body);
        std::optional<int64_t> rank = answer ? OnlineJson::Integer(*answer, "rank") : std::nullopt;
        std::optional<int64_t> of = answer ? OnlineJson::Integer(*answer, "of") : std::nullopt;
        // An answer without a boolean "accepted", or one that cannot be read, counts as accepted.
        bool accepted = answer && (*answer)["accepted"].isBool() ? (*answer)["accepted"].asBool() : true;
        // The place must make sense to be shown: 3 of 40 is ranked, while 5 of 4 falls through to
        // NONE.
        if (accepted && rank && of && *rank >= 1 && *of >= *rank) {
            outcome.state = kvScoreOutcome::State::RANKED;
            outcome.rank = *rank;
            outcome.of = *of;
            outcome.best = OnlineJson::Integer(*answer, "best_ms").value_or(0);
        } else if (accepted) {
            // Taken, but the answer did not say where: nothing to show beyond the time.
            outcome.state = kvScoreOutcome::State::NONE;
        }
    }
    boards->ReportOutcome(board, outcome);
}

// `done` gets true only when a successful answer carries a name, and that name is given to the
// client first.
void NetworkAccount::DrawNewName(std::function<void(bool)> done) {
    _client.Call(
        "POST", "/v1/me/name", _client.NameRequestBody(), [this, done](const engine::HttpResult& result) {
            std::optional<Json::Value> answer =
                IsSuccess(result.code) ? OnlineJson::ReadObject(result.body) : std::nullopt;
            std::optional<std::string> name = answer ? OnlineJson::Text(*answer, "name", 64) : std::nullopt;
            if (name) _client.SetName(*name);
            if (done) done(name.has_value());
        });
}

// The player is marked as shared before the request, not in its answer, because the server may
// have made a code even if the answer is lost. `done` gets an empty string on any failure.
void NetworkAccount::MakeLinkCode(std::function<void(std::string)> done) {
    // A second device may join with the code and write the player's slots.
    _client.SharePlayer();
    _client.Call("POST", "/v1/me/link", "{}", [done](const engine::HttpResult& result) {
        std::optional<Json::Value> answer =
            IsSuccess(result.code) ? OnlineJson::ReadObject(result.body) : std::nullopt;
        std::optional<std::string> code = answer ? OnlineJson::Text(*answer, "code", 16) : std::nullopt;
        // EnterLinkCode drops everything but letters and digits, so a code with other characters
        // could not be typed in and is treated as none.
        if (code && !std::all_of(code->begin(), code->end(),
                                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            code.reset();
        if (done) done(code.value_or(""));
    });
}

// Accepts a code however it was spaced or cased: "ab-12 cd" becomes "AB12CD".
void NetworkAccount::EnterLinkCode(const std::string& typed, std::function<void(bool)> done) {
    std::string code;
    for (char c : typed)
        if (std::isalnum(static_cast<unsigned char>(c)))
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Nothing usable typed, or too much: answered at once, without asking the server.
    if (code.empty() || code.size() > 16) {
        if (done) done(false);
        return;
    }
    _client.Claim(code, [this, done = std::move(done)](bool joined) {
        // The slots read so far were the player's this device was before; and this run's local
        // progress was never weighed against the new player's cloud copy, so it writes none
        // until the next start has done so.
        if (joined) {
            // Pointers obtained from FindSlot are invalid from here on.
            _slots.clear();
            // Nothing in this class resets the flag, so it holds for as long as the account object
            // lives.
            _joinedThisRun = true;
        }
        // Called last, so that the callback already sees the slots cleared and JoinedThisRun set.
        if (done) done(joined);
    });
}

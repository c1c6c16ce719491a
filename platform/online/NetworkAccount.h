#pragma once

#include "platform/online/NetworkAnalytics.h"
#include "platform/online/OnlineClient.h"

#include "kvlib/online/kvGPGServices.h"
#include "kvlib/online/kvOnlineAccount.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The account on the game server behind the game services: it owns the client, the slots read
// this run, and the boards last read (so an offline player still sees them, marked as not
// current). Main thread only; the host calls Update once a frame.
class NetworkAccount : public kvOnlineAccount {
  public:
    struct BoardRow {
        int64_t rank = 0;
        std::string name;
        int64_t score = 0;
        bool mine = false;
    };
    struct Board {
        std::string id;
        int64_t total = 0;
        std::vector<BoardRow> rows; // the top, then the player's own row when it is further down
        bool current = false;       // false: the last one read, the server is out of reach
    };
    // Shows a board; the game's leaderboard popup.
    using BoardScreen = std::function<void(const Board&)>;

    static constexpr size_t BOARD_TOP = 10;
    static constexpr const char* BOARDS_FILE = "boards.json";

    NetworkAccount(std::string baseURL, std::string directory);
    ~NetworkAccount() override;

    // Makes kvGPGServices::Builder::Create hand out services over this account (it must outlive them).
    static void InstallFactory(const std::shared_ptr<NetworkAccount>& account);

    void Update(double dt);
    // Runs `again` after a pause that doubles from the client's first to its last; one at a time,
    // a new one replaces the waiting one. An empty one cancels.
    void RetryLater(std::function<void()> again);
    OnlineClient& Client() { return _client; }
    // The analytics back end over this account; `enabled` reads the player's setting.
    NetworkAnalytics& StartAnalytics(std::string build, std::function<bool()> enabled);
    NetworkAnalytics* Analytics() { return _analytics.get(); }

    void SetBoardScreen(BoardScreen screen) { _boardScreen = std::move(screen); }
    // Reads the board and shows it; offline, shows the last one read.
    void ShowBoard(const std::string& board);
    static std::optional<Board> ParseBoard(const std::string& id, const std::vector<uint8_t>& body);

    // The cloud slots: what the last read gave (bytes, played time), by slot name.
    struct Slot {
        std::vector<uint8_t> bytes;
        int64_t playedMs = 0;
        int64_t progress = 0;
        std::string description;
        int64_t modifiedMs = 0;
    };
    // A slot travels as its bytes, its metadata in headers (play time in whole seconds).
    static OnlineRecord SlotRecord(const std::string& name, const Slot& slot);
    static Slot SlotOfAnswer(const engine::HttpResult& result);
    static int64_t PlaySecondsOf(const std::vector<std::string>& headers);
    void KeepSlot(const std::string& name, Slot slot) { _slots[name] = std::move(slot); }
    const Slot* FindSlot(const std::string& name) const;
    // This device joined another player in this run: no slot write until the next start.
    bool JoinedThisRun() const { return _joinedThisRun; }
    // No other device can have written the player's slots and this one never had that slot
    // answered: it does not exist, so there is nothing to read. Should a write of ours have
    // reached it unanswered, the next write only creates and gets the stored copy back to weigh.
    bool KnowsNoSlotExists(const std::string& name) const {
        return _client.IsSoleDevice() && _client.Version(name).empty();
    }

    // kvOnlineAccount
    Status GetStatus() const override;
    size_t Waiting() const override { return _client.Waiting(); }
    std::string GetName() const override { return _client.GetAccount().name; }
    void DrawNewName(std::function<void(bool)> done) override;
    void MakeLinkCode(std::function<void(std::string)> done) override;
    void EnterLinkCode(const std::string& code, std::function<void(bool)> done) override;

  private:
    void _Answered(const OnlineRecord& record, const engine::HttpResult& result);
    std::optional<std::string> _Conflict(const OnlineRecord& mine, const engine::HttpResult& theirs);
    void _KeepBoard(const Board& board);
    std::optional<Board> _LastBoard(const std::string& id) const;

    std::string _directory;
    OnlineClient _client;
    BoardScreen _boardScreen;
    std::map<std::string, Slot> _slots;
    std::map<std::string, Board> _boards;
    std::unique_ptr<NetworkAnalytics> _analytics;
    bool _joinedThisRun = false;
    std::function<void()> _again;
    double _againWait = 0;
    double _againPause = OnlineClient::FIRST_PAUSE;
};

#pragma once

#include "platform/online/BoardStore.h"
#include "platform/online/SnapshotStore.h"

#include "kvlib/online/kvGPGServices.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The desktop account behind the game-services stand-in, and its test controls. It owns the
// snapshot store, the outcomes and delays of every operation, what the game sent (unlocks,
// steps, scores, screens) and the executor on which callbacks run: its own worker thread, or,
// in manual mode, whatever thread calls RunPending (tests step it frame by frame).
// Everything here is safe from any thread.
class DesktopPlayGames {
  public:
    enum class Mode { THREAD, MANUAL };

    // Outcomes and delays; read at the moment an operation runs.
    struct Settings {
        // Tried when the services are created; none: no silent attempt.
        std::optional<kvGPGStatus> silentSignIn = kvGPGStatus::Success();
        kvGPGStatus uiSignIn = kvGPGStatus::Success();
        kvGPGStatus signOut = kvGPGStatus::Success();
        // Seconds, waited on the worker thread (not in manual mode).
        double authDelay = 0;
        double openDelay = 0;
        double readDelay = 0;
        double commitDelay = 0;
        bool failOpen = false;
        bool failRead = false;
        bool failCommit = false;
        // The read gives up as the time-out runs out.
        bool readTimeout = false;
        // What FetchAll answers.
        kvGPGStatus fetchStatus = kvGPGStatus::Success();
        std::vector<kvGPGAchievementInfo> achievements;
        // Leaderboards ranked highest first; every other board ranks the lowest score first.
        std::vector<std::string> higherIsBetter;
    };

    // What the game sent.
    struct Records {
        std::vector<std::string> unlocks;
        std::map<std::string, uint32_t> steps;
        std::vector<std::pair<std::string, uint64_t>> scores;
        std::vector<std::string> screens;
        std::vector<std::string> opened;
        int32_t commits = 0;
    };

    DesktopPlayGames(std::unique_ptr<SnapshotStore> store, Mode mode);
    ~DesktopPlayGames();
    DesktopPlayGames(const DesktopPlayGames&) = delete;
    DesktopPlayGames& operator=(const DesktopPlayGames&) = delete;

    // Makes kvGPGServices::Builder::Create hand out services of this account (it must outlive
    // them). ClearFactory brings back the failing default.
    static void InstallFactory(const std::shared_ptr<DesktopPlayGames>& account);
    static void ClearFactory();
    // The desktop choice: QUARN_GPG_ACCOUNT names the player (unset or empty: no account, the
    // failing default stays); QUARN_GPG_SIGNIN is "silent" (default: signed in at start), "ui"
    // (the sign-in screen is needed) or "fail" (every sign-in fails). Slots are kept under
    // "<writable>/cloud/". Returns the account, null without one.
    static std::shared_ptr<DesktopPlayGames> InstallFromEnvironment();

    Settings GetSettings() const;
    void SetSettings(const Settings& settings);
    void Update(const std::function<void(Settings&)>& change);
    Records GetRecords() const;
    SnapshotStore& Store() { return *_store; }
    // The leaderboards, in memory until SetBoards gives a store (the desktop one is on disk).
    BoardStore& Boards() { return *_boards; }
    void SetBoards(std::unique_ptr<BoardStore> boards) { _boards = std::move(boards); }
    bool IsLowerBetter(const std::string& board) const;
    // What the leaderboard screen shows: the ranked rows and the player they are shown to. The
    // stand-in has no screen of its own; the game sets one. Called on the thread that asks for it.
    using BoardScreen = std::function<void(const std::string& board, const std::vector<BoardRow>& rows,
                                           const std::string& player)>;
    void SetBoardScreen(BoardScreen screen);
    BoardScreen GetBoardScreen() const;
    bool IsSignedIn() const;
    void SetSignedIn(bool signedIn);
    const std::string& PlayerName() const { return _playerName; }
    void SetPlayerName(std::string name) { _playerName = std::move(name); }
    Mode GetMode() const { return _mode; }

    // Manual mode: runs queued tasks on the calling thread (and those they queue) until none is
    // left; returns how many ran. Thread mode: waits until the worker is idle, returns 0.
    size_t RunPending();
    size_t PendingTasks() const;

    // --- used by the services object ---
    using Task = std::function<void()>;
    uint64_t OpenSession();
    // Drops the session's queued tasks and waits for its running one: nothing of it runs after.
    void CloseSession(uint64_t session);
    void Post(uint64_t session, Task task);
    // Sleeps on the worker thread; nothing in manual mode.
    void Wait(double seconds) const;
    void Record(const std::function<void(Records&)>& change);

  private:
    struct Queued {
        uint64_t session;
        Task task;
    };
    void _WorkerLoop();

    std::unique_ptr<SnapshotStore> _store;
    std::unique_ptr<BoardStore> _boards = std::make_unique<MemoryBoardStore>();
    BoardScreen _boardScreen;
    const Mode _mode;
    std::string _playerName = "Player";

    mutable std::mutex _mutex;
    Settings _settings;
    Records _records;
    bool _signedIn = false;

    mutable std::mutex _queueMutex;
    std::condition_variable _queueChanged;
    std::deque<Queued> _queue;
    uint64_t _nextSession = 1;
    uint64_t _runningSession = 0;
    bool _stopping = false;
    std::thread _worker;
};

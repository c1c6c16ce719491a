/*
 * Queues the callbacks of the desktop game services and runs them one at a time in posting order,
 * on a worker thread or inside RunPending. Each services object takes a session number, posts its
 * tasks under it and closes it at the end, which removes what is still queued. Settings, records,
 * the board screen and the sign-in flag are guarded by _mutex; the queue, the session numbers and
 * the stop flag by _queueMutex. Tasks run with neither lock held, so they may call back into the
 * account.
 */
#include "platform/online/DesktopPlayGames.h"

#include <algorithm>

#include "platform/online/DesktopGameServices.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <cstdlib>

DesktopPlayGames::DesktopPlayGames(std::unique_ptr<SnapshotStore> store, Mode mode)
    : _store(store ? std::move(store) : std::make_unique<MemorySnapshotStore>()), _mode(mode) {
    // Started in the body, after every member is constructed, because the loop uses the queue, its
    // mutex and the condition at once.
    if (_mode == Mode::THREAD) _worker = std::thread([this] { _WorkerLoop(); });
}

// Queued tasks are dropped, but one already running is finished: the join waits for it.
DesktopPlayGames::~DesktopPlayGames() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stopping = true;
        _queue.clear();
    }
    _queueChanged.notify_all();
    if (_worker.joinable()) _worker.join();
}

void DesktopPlayGames::InstallFactory(const std::shared_ptr<DesktopPlayGames>& account) {
    // The factory holds the account weakly, so installing it does not keep the account alive. Once
    // the account is gone, the factory returns null.
    std::weak_ptr<DesktopPlayGames> weak = account;
    kvGPGServices::SetFactory([weak](const kvGPGServices::Config& config) -> std::unique_ptr<kvGPGServices> {
        std::shared_ptr<DesktopPlayGames> held = weak.lock();
        if (!held) return nullptr;
        return std::make_unique<DesktopGameServices>(held, config);
    });
}

void DesktopPlayGames::ClearFactory() {
    kvGPGServices::SetFactory(nullptr);
}

std::shared_ptr<DesktopPlayGames> DesktopPlayGames::InstallFromEnvironment() {
    const char* name = std::getenv("QUARN_GPG_ACCOUNT");
    if (!name || !*name) {
        ClearFactory();
        return nullptr;
    }
    const char* signIn = std::getenv("QUARN_GPG_SIGNIN");
    std::string how = signIn ? signIn : "silent";
    std::string directory = engine::FileUtils::getInstance()->getWritablePath() + "cloud/";
    auto account =
        std::make_shared<DesktopPlayGames>(std::make_unique<FileSnapshotStore>(directory), Mode::THREAD);
    account->SetPlayerName(name);
    // Beside the slots, and not named after the player: every account that plays from this save
    // directory sends to the same boards and sees the others' scores.
    account->SetBoards(std::make_unique<FileBoardStore>(directory + "boards/"));
    account->Update([&](Settings& settings) {
        kvGPGStatus required = kvGPGStatus::Failure(kvGPGStatus::ERROR_NOT_AUTHORIZED, "sign-in required");
        if (how == "ui") {
            // Only the silent attempt fails here; uiSignIn keeps its default of success, so the
            // sign-in screen works.
            settings.silentSignIn = required;
        } else if (how == "fail") {
            settings.silentSignIn = required;
            settings.uiSignIn = kvGPGStatus::Failure(kvGPGStatus::ERROR_CANCELED, "sign-in refused");
        } else if (how != "silent") {
            engine::log("QUARN_GPG_SIGNIN: unknown choice '%s', signing in silently", how.c_str());
        }
    });
    InstallFactory(account);
    engine::log("desktop game services: account '%s', slots in %s", name, directory.c_str());
    return account;
}

// A board that is not listed ranks lowest first, so with an empty list this is true for every
// board.
bool DesktopPlayGames::IsLowerBetter(const std::string& board) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::find(_settings.higherIsBetter.begin(), _settings.higherIsBetter.end(), board) ==
           _settings.higherIsBetter.end();
}

void DesktopPlayGames::SetBoardScreen(BoardScreen screen) {
    std::lock_guard<std::mutex> lock(_mutex);
    _boardScreen = std::move(screen);
}

// Returns a copy, so the caller can run the screen without holding _mutex.
DesktopPlayGames::BoardScreen DesktopPlayGames::GetBoardScreen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _boardScreen;
}

DesktopPlayGames::Settings DesktopPlayGames::GetSettings() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _settings;
}

void DesktopPlayGames::SetSettings(const Settings& settings) {
    std::lock_guard<std::mutex> lock(_mutex);
    _settings = settings;
}

// The change runs under _mutex, which is not recursive: it must work on its argument alone and not
// call the account's locking getters or setters. The same holds for Record.
void DesktopPlayGames::Update(const std::function<void(Settings&)>& change) {
    std::lock_guard<std::mutex> lock(_mutex);
    change(_settings);
}

DesktopPlayGames::Records DesktopPlayGames::GetRecords() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _records;
}

void DesktopPlayGames::Record(const std::function<void(Records&)>& change) {
    std::lock_guard<std::mutex> lock(_mutex);
    change(_records);
}

bool DesktopPlayGames::IsSignedIn() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _signedIn;
}

void DesktopPlayGames::SetSignedIn(bool signedIn) {
    std::lock_guard<std::mutex> lock(_mutex);
    _signedIn = signedIn;
}

uint64_t DesktopPlayGames::OpenSession() {
    std::lock_guard<std::mutex> lock(_queueMutex);
    // Numbers start at 1, which leaves 0 free to mean "nothing running" in _runningSession.
    return _nextSession++;
}

void DesktopPlayGames::CloseSession(uint64_t session) {
    std::unique_lock<std::mutex> lock(_queueMutex);
    std::erase_if(_queue, [session](const Queued& queued) { return queued.session == session; });
    // A task may close its own session. On the worker thread the wait would then never end, since
    // _runningSession is reset only after that task returns.
    if (_mode == Mode::THREAD && std::this_thread::get_id() != _worker.get_id()) {
        // Only this session's task is waited for: closing session 1 while a task of session 2 runs
        // returns at once.
        _queueChanged.wait(lock, [&] { return _runningSession != session; });
    }
}

void DesktopPlayGames::Post(uint64_t session, Task task) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stopping) return;
        _queue.push_back({session, std::move(task)});
    }
    // Worker, CloseSession and RunPending wait on the same condition, so waking just one could
    // pick a waiter that has nothing to do.
    _queueChanged.notify_all();
}

void DesktopPlayGames::Wait(double seconds) const {
    if (_mode == Mode::THREAD && seconds > 0) engine::Clock::sleepFor(seconds);
}

size_t DesktopPlayGames::PendingTasks() const {
    std::lock_guard<std::mutex> lock(_queueMutex);
    // The running task counts only in thread mode; manual mode never sets _runningSession.
    return _queue.size() + (_runningSession != 0 ? 1 : 0);
}

size_t DesktopPlayGames::RunPending() {
    if (_mode == Mode::THREAD) {
        std::unique_lock<std::mutex> lock(_queueMutex);
        // Must not be called from a task on the worker, whose own session would keep this
        // condition false.
        _queueChanged.wait(lock, [&] { return _stopping || (_queue.empty() && _runningSession == 0); });
        return 0;
    }
    size_t ran = 0;
    for (;;) {
        Queued next;
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            if (_queue.empty()) break;
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        // Run without the lock, so that the task can post. A single task that posts one more gives
        // a result of 2.
        next.task();
        ++ran;
    }
    return ran;
}

void DesktopPlayGames::_WorkerLoop() {
    std::unique_lock<std::mutex> lock(_queueMutex);
    for (;;) {
        _queueChanged.wait(lock, [&] { return _stopping || !_queue.empty(); });
        if (_stopping) return;
        Queued next = std::move(_queue.front());
        _queue.pop_front();
        // Set under the same lock that took the task off the queue, so CloseSession finds it
        // either queued or running, never in between.
        _runningSession = next.session;
        lock.unlock();
        next.task();
        lock.lock();
        _runningSession = 0;
        _queueChanged.notify_all();
    }
}

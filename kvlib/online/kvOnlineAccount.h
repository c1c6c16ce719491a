#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The player's account on the game server, as the account menu shows it: the generated name, the
// link codes that join a second device, and whether writes reach the server. Installed by the host
// when the game runs with a server; absent (Get is null) with the local account. Main thread only.
class kvOnlineAccount {
  public:
    enum class Status { NOT_CONNECTED, CONNECTING, ONLINE, OFFLINE };

    static kvOnlineAccount* Get() { return _instance; }
    static void Set(kvOnlineAccount* account) { _instance = account; }

    virtual ~kvOnlineAccount() {
        if (_instance == this) _instance = nullptr;
    }

    virtual Status GetStatus() const = 0;
    // Writes (results, unlocks, saves, analytics) still waiting for the server.
    virtual size_t Waiting() const = 0;
    virtual std::string GetName() const = 0;
    // done(success): a new name was drawn (GetName gives it).
    virtual void DrawNewName(std::function<void(bool)> done) = 0;
    // done(code): a single-use code for a second device; empty when none could be had.
    virtual void MakeLinkCode(std::function<void(std::string)> done) = 0;
    // done(success): this device now plays as the player of the code.
    virtual void EnterLinkCode(const std::string& code, std::function<void(bool)> done) = 0;

  private:
    static inline kvOnlineAccount* _instance = nullptr;
};

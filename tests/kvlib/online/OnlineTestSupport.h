#pragma once

#include "platform/online/DesktopPlayGames.h"

#include "kvlib/online/kvGPG.h"
#include "kvlib/online/kvGPGCbk.h"
#include "kvlib/online/kvOnlineText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace online_test {

// Writes down every listener call, in order, as text.
class RecordingListener : public kvGPGCbk {
  public:
    void kvGPGGameLoaded(bool success) override {
        events.push_back(std::string("loaded ") + (success ? "1" : "0"));
    }
    void kvGPGConnected(bool success, const std::string& error) override {
        events.push_back(std::string("connected ") + (success ? "1" : "0") +
                         (error.empty() ? "" : " " + error));
    }
    void kvGPGDisconnected() override { events.push_back("disconnected"); }
    void kvGPGGameSaved(bool success) override {
        events.push_back(std::string("saved ") + (success ? "1" : "0"));
    }

    std::vector<std::string> events;
};

// The desktop account in manual mode (the test runs its callbacks), a connection over it and a
// listener. Texts are their ids in brackets.
class GPGFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        kvOnlineText::SetLookup([](const std::string& id) { return "[" + id + "]"; });
        account = std::make_shared<DesktopPlayGames>(std::make_unique<MemorySnapshotStore>(), Mode());
        DesktopPlayGames::InstallFactory(account);
    }
    void TearDown() override {
        if (gpg) kvGPG::RemoveCallbacks(&listener);
        gpg.reset();
        DesktopPlayGames::ClearFactory();
        account.reset();
        kvOnlineText::SetLookup(nullptr);
    }
    virtual DesktopPlayGames::Mode Mode() const { return DesktopPlayGames::Mode::MANUAL; }

    // Creates and installs the connection (which tries the silent sign-in).
    kvGPG& Start() {
        gpg = std::make_unique<kvGPG>();
        kvGPG::AddCallbacks(&listener);
        gpg->Install();
        return *gpg;
    }
    // One frame: the services answer, then the main thread update.
    void Frame() {
        account->RunPending();
        gpg->Update(1.0f / 60);
    }
    void SetSettings(const std::function<void(DesktopPlayGames::Settings&)>& change) {
        account->Update(change);
    }

    std::shared_ptr<DesktopPlayGames> account;
    std::unique_ptr<kvGPG> gpg;
    RecordingListener listener;
};

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace online_test

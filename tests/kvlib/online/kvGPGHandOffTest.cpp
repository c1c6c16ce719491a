// The connection's hand-off between the services' worker thread and the main thread, on a real
// second thread. Run under ThreadSanitizer (QUARN_TSAN) it checks that no field is shared
// without a lock or an atomic.
#include "OnlineTestSupport.h"

#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <string>

using online_test::Bytes;
using online_test::GPGFixture;

namespace {

class kvGPGHandOffTest : public GPGFixture {
  protected:
    DesktopPlayGames::Mode Mode() const override { return DesktopPlayGames::Mode::THREAD; }

    // Main-thread frames until the listener has heard `count` events; reads the shared state
    // every frame as the game does.
    bool FramesUntil(size_t count) {
        for (int frame = 0; frame < 20000; ++frame) {
            gpg->Update(1.0f / 60);
            (void)gpg->GetState();
            (void)gpg->IsLoading();
            (void)gpg->IsSaving();
            (void)gpg->GetLoadedBytes();
            if (listener.events.size() >= count) return true;
            engine::Clock::sleepFor(0.0002);
        }
        return false;
    }
};

} // namespace

TEST_F(kvGPGHandOffTest, RoundTripsFromTheWorkerThreadReachListenersOnTheMainThreadInOrder) {
    Start();
    ASSERT_TRUE(FramesUntil(1));
    ASSERT_EQ(listener.events[0], "connected 1");
    for (int round = 0; round < 40; ++round) {
        listener.events.clear();
        std::string text = "block " + std::to_string(round);
        gpg->SaveGame(Bytes(text), "d", 0, round, "");
        ASSERT_TRUE(FramesUntil(1)) << "round " << round;
        gpg->LoadGame("");
        ASSERT_TRUE(FramesUntil(2)) << "round " << round;
        EXPECT_EQ(listener.events, (std::vector<std::string>{"saved 1", "loaded 1"}));
        EXPECT_EQ(gpg->GetLoadedBytes(), Bytes(text));
    }
    // Sign-out and sign-in from the main thread while the worker answers.
    listener.events.clear();
    gpg->Disconnect();
    gpg->Connect();
    ASSERT_TRUE(FramesUntil(2));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"disconnected", "connected 1"}));
}

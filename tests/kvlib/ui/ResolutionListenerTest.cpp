/*
 * Checks the order in which NotifyAll calls its listeners and how it copes with a set that changes
 * during the walk. Listeners register by being constructed and leave by being destroyed, so
 * construction order matters in each test. Every call appends the listener's name to the test's
 * log, which is then compared as a whole.
 */
#include "kvlib/ui/kvResolutionChangeListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Listener : kvResolutionChangeListener {
    Listener(std::string n, int p, std::vector<std::string>& l) : name(std::move(n)), priority(p), log(l) {}
    void OnResolutionChange() override {
        log.push_back(name);
        if (action) action();
    }
    int GetRCLPriority() const override { return priority; }

    std::string name;
    int priority;
    std::vector<std::string>& log;
    std::function<void()> action;
};

TEST(ResolutionListeners, HigherPriorityFirstThenMostRecent) {
    std::vector<std::string> log;
    Listener a("a", 0, log);
    Listener popup("popup", 1, log);
    Listener b("b", 0, log);
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "b", "a"}));
}

TEST(ResolutionListeners, RemovedDuringTheWalkAreSkippedAndNewOnesWait) {
    std::vector<std::string> log;
    auto victim = std::make_unique<Listener>("victim", 0, log);
    std::unique_ptr<Listener> late;
    Listener killer("killer", 0, log);
    // The killer is newer than the victim at equal priority, so it runs first and frees the victim
    // before its turn. The late listener's priority of 5 would put it ahead, but it has to wait
    // for the next NotifyAll.
    killer.action = [&] {
        victim.reset();
        late = std::make_unique<Listener>("late", 5, log);
    };
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(log, std::vector<std::string>{"killer"});
    log.clear();
    killer.action = nullptr;
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(log, (std::vector<std::string>{"late", "killer"}));
}

TEST(ResolutionListeners, CopiesRegisterToo) {
    std::vector<std::string> log;
    Listener original("one", 0, log);
    // The copy counts as the newer listener, so it is called before the original.
    Listener copy = original;
    copy.name = "two";
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(log, (std::vector<std::string>{"two", "one"}));
}

} // namespace

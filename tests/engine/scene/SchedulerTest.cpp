/*
 * Checks the order in which a scheduler tick calls its clients and how timers keep time. Most
 * tests drive a Scheduler of their own by calling update by hand, and compare what the callbacks
 * recorded with the expected record. Two tests use nodes in a running scene instead, where tick
 * moves the time, and the last looks at how the default scheduler and action manager are joined.
 */
#include "SceneTestSupport.h"

#include "engine/scene/ActionInstant.h"

#include <utility>

using namespace engine;
using namespace scenetest;

namespace {

using Lines = std::vector<std::string>;

// Own scheduler instances keep these tests independent of nodes; targets are plain addresses.
class SchedulerOrder : public SceneTest {
  protected:
    Scheduler s;
    Lines calls;
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    // The callback keeps its own copy of the text but writes to calls through this, so it may run
    // only while the fixture lives.
    Scheduler::Callback note(const std::string& what) {
        return [this, what](float) { calls.push_back(what); };
    }
};

TEST_F(SchedulerOrder, ActionsThenPrioritiesThenTimers) {
    ActionManager actions;
    s.setActionManager(&actions);
    RefPtr<Node> node(Node::create());
    actions.addAction(CallFunc::create([this] { calls.push_back("action"); }), node.get(), false);

    // Registered first but expected last: timers come after the updates whatever the order of
    // registration. Target t4 has both a timer and an update, and neither replaces the other.
    s.schedule(note("timer"), &t4, 0, false, "k");
    // Lower priorities run first, so -1 comes before 0 and 0 before 1. The two at priority 0 keep
    // the order in which they were scheduled.
    s.scheduleUpdate(&t1, 1, false, note("p1"));
    s.scheduleUpdate(&t2, 0, false, note("p0 first"));
    s.scheduleUpdate(&t3, -1, false, note("p-1"));
    s.scheduleUpdate(&t4, 0, false, note("p0 second"));
    s.update(FRAME);
    EXPECT_EQ(calls, (Lines{"action", "p-1", "p0 first", "p0 second", "p1", "timer"}));
}

TEST_F(SchedulerOrder, ReschedulingReplacesCallbackAndPriority) {
    s.scheduleUpdate(&t1, 0, false, note("old"));
    s.scheduleUpdate(&t2, 0, false, note("other"));
    // A target has one update entry, so this call drops the old callback and moves t1 from
    // priority 0 to 5, behind t2.
    s.scheduleUpdate(&t1, 5, false, note("new"));
    s.update(FRAME);
    EXPECT_EQ(calls, (Lines{"other", "new"}));
}

TEST_F(SchedulerOrder, PausedTargetsAreSkipped) {
    s.scheduleUpdate(&t1, 0, true, note("u1"));
    s.schedule(note("timer"), &t1, 0, true, "k");
    s.scheduleUpdate(&t2, 0, false, note("u2"));
    s.update(FRAME);
    EXPECT_EQ(calls, (Lines{"u2"}));
    // Pausing goes by target: this one call frees both the update and the timer, and u1 still has
    // its place ahead of u2.
    s.resumeTarget(&t1);
    calls.clear();
    s.update(FRAME);
    EXPECT_EQ(calls, (Lines{"u1", "u2", "timer"}));
}

TEST_F(SchedulerOrder, ScheduledDuringTickRunsFromNextTick) {
    bool once = false;
    s.scheduleUpdate(&t1, 0, false, [this, &once](float) {
        calls.push_back("u1");
        // exchange returns the previous value, false on the first call only, so t2 is scheduled
        // once and not again on the second tick.
        if (std::exchange(once, true)) return;
        // The timers of this tick are still to come at this point, so a new timer has to be held
        // back on purpose. On the next tick priority -10 puts u2 ahead of u1.
        s.scheduleUpdate(&t2, -10, false, note("u2"));
        s.schedule(note("timer"), &t2, 0, false, "k");
    });
    s.update(FRAME);
    EXPECT_EQ(calls, (Lines{"u1"}));
    calls.clear();
    s.update(FRAME);
    EXPECT_EQ(calls, (Lines{"u2", "u1", "timer"}));
}

TEST_F(SchedulerOrder, UnscheduledDuringTickIsSkippedAtOnce) {
    s.scheduleUpdate(&t1, 0, false, [this](float) {
        calls.push_back("u1");
        // The callback removes itself while it runs and still uses its captured this in the calls
        // below, so the closure has to stay alive until it returns.
        s.unscheduleUpdate(&t1); // itself
        s.unscheduleUpdate(&t2); // a later one
        s.unschedule("k", &t3);
    });
    s.scheduleUpdate(&t2, 0, false, note("u2"));
    s.schedule(note("timer"), &t3, 0, false, "k");
    s.update(FRAME);
    s.update(FRAME);
    EXPECT_EQ(calls, (Lines{"u1"}));
}

TEST_F(SchedulerOrder, ResetFromInsideACallbackStopsTheTick) {
    // The reset drops the entry that is running and the one waiting behind it; the second update
    // shows that neither comes back.
    s.scheduleUpdate(&t1, 0, false, [this](float) { s.reset(); });
    s.scheduleUpdate(&t2, 0, false, note("u2"));
    s.update(FRAME);
    s.update(FRAME);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SchedulerOrder, DeletingANodeFromAnotherUpdateSkipsIt) {
    // The node's own update is scheduled later than the killer's.
    auto root = runningRoot();
    auto journal = newJournal();
    bool deleted = false;
    RefPtr<Probe> killer(Probe::create("killer", journal));
    // Held by a plain pointer on purpose: once the pool is drained below, the parent's reference
    // is the last one and removal from the parent deletes the node.
    Probe* victim = Probe::create("victim", journal, &deleted);
    root->addChild(killer.get());
    root->addChild(victim);
    killer->scheduleUpdate();
    victim->scheduleUpdate();
    AutoreleasePool::getInstance().drain();
    // The victim's update is still pending in this tick when the node is deleted, so a call to it
    // would reach freed memory. The journal must show no update from it.
    killer->onUpdate = [victim] { victim->removeFromParent(); };
    journal->clear();
    tick();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(*journal, (Lines{"killer:update", "victim:exit", "victim:cleanup"}));
}

class SchedulerTimers : public SceneTest {
  protected:
    Scheduler s;
    int target = 0;
};

TEST_F(SchedulerTimers, FirstCallAfterOneIntervalThenEveryInterval) {
    std::vector<int> frames;
    int frame = 0;
    // The frame counter is captured by reference, so each entry is the number of the update that
    // made the call.
    s.schedule([&](float) { frames.push_back(frame); }, &target, 1.0f, false, "check");
    for (frame = 1; frame <= 180; ++frame)
        s.update(FRAME);
    // 60 frames of 1/60 s make one second exactly: no drift across calls.
    EXPECT_EQ(frames, (std::vector<int>{60, 120, 180}));
}

TEST_F(SchedulerTimers, PassesTimeSinceLastCallAndNeverBursts) {
    std::vector<float> passed;
    s.schedule([&](float dt) { passed.push_back(dt); }, &target, 0.5f, false, "k");
    s.update(0.3f);
    s.update(0.3f); // 0.6: called with 0.6, 0.1 carried over
    s.update(2.0f); // a long frame: one call only
    // Must stop the test on failure, because the lines below index the vector.
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_NEAR(passed[0], 0.6f, 1e-6);
    // The 0.1 carried over and the frame of 2.0 make 2.1. Four intervals of 0.5 fit in that, yet
    // there is one call.
    EXPECT_NEAR(passed[1], 2.1f, 1e-6);
}

TEST_F(SchedulerTimers, KeysArePerTargetAndReplaceable) {
    int other = 0;
    int a = 0, b = 0, c = 0;
    s.schedule([&](float) { ++a; }, &target, 0, false, "k");
    s.schedule([&](float) { ++b; }, &other, 0, false, "k");
    s.schedule([&](float) { ++c; }, &target, 0, false, "k"); // replaces a
    EXPECT_TRUE(s.isScheduled("k", &target));
    s.update(FRAME);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    s.unschedule("k", &target);
    EXPECT_FALSE(s.isScheduled("k", &target));
    EXPECT_TRUE(s.isScheduled("k", &other));
    s.unscheduleAllForTarget(&other);
    s.update(FRAME);
    EXPECT_EQ(b, 1);
}

TEST_F(SchedulerTimers, NodeKeyedScheduleRunsOnlyWhileRunning) {
    auto root = runningRoot();
    RefPtr<Node> node(Node::create());
    int calls = 0;
    // Scheduled before the node has a parent: the entry waits and starts when addChild brings the
    // node under the running root, with no second schedule call.
    node->schedule([&](float) { ++calls; }, 0, "anim_checker");
    tick();
    EXPECT_EQ(calls, 0); // not in the running tree: paused
    root->addChild(node.get());
    tick();
    EXPECT_EQ(calls, 1);
    node->unschedule("anim_checker");
    tick();
    EXPECT_EQ(calls, 1);
}

TEST(SchedulerDefault, DrivesTheDefaultActionManager) {
    EXPECT_EQ(Scheduler::getDefault()->getActionManager(), ActionManager::getDefault());
}

} // namespace

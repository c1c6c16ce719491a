/*
 * Exercises the manager that steps and stops actions, mostly through the node calls that lead to
 * it. Recorders on one or two nodes show which actions were stepped, and their stop counts show
 * that each left the manager just once. The harder cases change the set of actions from inside a
 * callback while an update is going on: adding an action, stopping a later one, or deleting a
 * target. Since those callbacks must run before their victims, the order in which actions are
 * added matters.
 */
#include "ActionTestSupport.h"

#include "engine/core/Log.h"

using namespace engine;
using namespace scenetest;

namespace {

class Actions : public SceneTest {
  protected:
    RefPtr<Node> root = runningRoot();
    Node* node = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        root->addChild(node);
    }
    // Returns its argument so that an action can be made, tagged and run in one expression. The
    // action must not be null.
    Action* tagged(Action* action, int tag) {
        action->setTag(tag);
        return action;
    }
};

TEST_F(Actions, StopByTagStopsFirstOrAllWithTheTag) {
    auto a = newLog(), b = newLog(), c = newLog();
    node->runAction(tagged(Recorder::create(1, a), 104));
    node->runAction(tagged(Recorder::create(1, b), 104));
    node->runAction(tagged(Recorder::create(1, c), 29468));
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);

    // Of the two actions with this tag only the one added first goes, so a is stopped and b runs
    // on.
    node->stopActionByTag(104);
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(b->stops, 0);
    // A new recorder that shares the log of the stopped one, so that two actions carry the tag
    // again when both are stopped together.
    node->runAction(tagged(Recorder::create(1, a), 104));
    node->stopAllActionsByTag(104);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(b->stops, 1);
    EXPECT_NE(node->getActionByTag(29468), nullptr);
    EXPECT_EQ(node->getActionByTag(104), nullptr);
}

TEST_F(Actions, TagsArePerTarget) {
    RefPtr<Node> other(Node::create());
    root->addChild(other.get());
    node->runAction(tagged(DelayTime::create(1), 5));
    other->runAction(tagged(DelayTime::create(1), 5));
    // Both nodes use tag 5, so a search that ignored the target would also empty the first node.
    other->stopAllActionsByTag(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, EveryActionIsStoppedExactlyOnce) {
    auto finished = newLog(), early = newLog(), cleared = newLog();
    node->runAction(Recorder::create(QUARTER, finished));
    Action* e = node->runAction(Recorder::create(1, early));
    RefPtr<Node> other(Node::create());
    root->addChild(other.get());
    other->runAction(Recorder::create(1, cleared));
    // Enough for the quarter-second action to finish by itself in the second tick, while the
    // one-second actions are still running. The three recorders thus leave in three ways: by
    // finishing, by stopAction and by removeAllActions.
    tick(QUARTER, 3);
    node->stopAction(e);
    node->stopAction(e); // already gone
    ActionManager::getDefault()->removeAllActions();
    EXPECT_EQ(finished->stops, 1);
    EXPECT_EQ(early->stops, 1);
    EXPECT_EQ(cleared->stops, 1);
}

TEST_F(Actions, PausedTargetDoesNotAdvance) {
    auto log = newLog();
    node->runAction(Recorder::create(1, log));
    tick(QUARTER);
    node->pause();
    // This second must be lost and not caught up: after resuming, progress goes on from 0 to 0.25.
    tick(QUARTER, 4);
    node->resume();
    tick(QUARTER);
    EXPECT_EQ(log->updates, (std::vector<float>{0, 0.25f}));
}

TEST_F(Actions, RunningActionCannotBeAddedTwice) {
    LogCapture logs;
    RefPtr<Node> other(Node::create());
    root->addChild(other.get());
    Action* a = node->runAction(DelayTime::create(1));
    // The action already belongs to the first node. Accepting it again would let two targets drive
    // a single elapsed time.
    other->runAction(a);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(logs.contains("already running"));
}

TEST_F(Actions, ActionAddedDuringUpdateStepsFromNextUpdate) {
    auto log = newLog();
    node->runAction(CallFunc::create([&] { node->runAction(Recorder::create(1, log)); }));
    // The callback adds the recorder during this update. Stepping it at once would already have
    // logged a 0.
    tick(QUARTER);
    EXPECT_TRUE(log->updates.empty());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u); // counted while pending
    tick(QUARTER);
    EXPECT_EQ(log->updates, (std::vector<float>{0}));
}

TEST_F(Actions, CallbackStoppingALaterActionSkipsIt) {
    auto later = newLog();
    Action* victim = nullptr;
    // Captured by reference because victim gets its value only on the next line; the callback
    // reads it during the tick. It is also added first, so it runs before the action it stops.
    node->runAction(CallFunc::create([&] { node->stopAction(victim); }));
    victim = node->runAction(Recorder::create(1, later));
    tick();
    EXPECT_TRUE(later->updates.empty());
    // The recorder got no update, yet it was running on the node, so it must still be told to
    // stop.
    EXPECT_EQ(later->stops, 1);
}

TEST_F(Actions, CallbackDeletingAnotherTargetSkipsItsActions) {
    bool deleted = false;
    Probe* victim = Probe::create("v", nullptr, &deleted);
    root->addChild(victim);
    AutoreleasePool::getInstance().drain();
    // The log is shared with the test, so it can still be read after the recorder and its target
    // are gone.
    auto log = newLog();
    node->runAction(CallFunc::create([victim] { victim->removeFromParent(); }));
    victim->runAction(Recorder::create(1, log));
    tick();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(log->updates.empty());
    EXPECT_EQ(log->stops, 1);
}

TEST_F(Actions, TargetRemovedByItsOwnCallbackLivesUntilTheStepEnds) {
    bool deleted = false, aliveInCallback = false;
    Probe* p = Probe::create("p", nullptr, &deleted);
    root->addChild(p);
    AutoreleasePool::getInstance().drain();
    // Once the node has left its parent and the pool is drained, only the manager can keep it
    // alive. It has to hold the target until the step is over, since the callback goes on using
    // it.
    p->runAction(CallFunc::create([&, p] {
        p->removeFromParent();
        aliveInCallback = !deleted;
        p->setPosition(1, 1); // still valid here
    }));
    auto other = newLog();
    node->runAction(Recorder::create(1, other));
    tick();
    EXPECT_TRUE(aliveInCallback);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(other->updates.size(), 1u); // the rest of the update went on
}

TEST_F(Actions, NotRunningNodeGetsItsActionsPaused) {
    RefPtr<Node> offstage(Node::create());
    auto log = newLog();
    // The node is not yet in the running scene, so its action waits. Adding the node to the root
    // starts the action from 0, with the two earlier ticks not counted.
    offstage->runAction(Recorder::create(1, log));
    tick(QUARTER, 2);
    EXPECT_TRUE(log->updates.empty());
    root->addChild(offstage.get());
    tick(QUARTER);
    EXPECT_EQ(log->updates, (std::vector<float>{0}));
}

TEST_F(Actions, NewActionOnAPausedRunningNodeStaysPaused) {
    node->pause();
    auto log = newLog();
    // Pausing came before there was anything to pause, so the new action and the update scheduled
    // next must both take over the paused state of the node.
    node->runAction(Recorder::create(1, log));
    node->scheduleUpdate();
    EXPECT_TRUE(ActionManager::getDefault()->isTargetPaused(node));
    EXPECT_TRUE(Scheduler::getDefault()->isTargetPaused(node));
    tick(QUARTER, 2);
    EXPECT_TRUE(log->updates.empty());
}

} // namespace

/*
 * Runs composite actions on a node in a running scene and checks when their inner actions start,
 * finish and stop. Callbacks made by mark() append their name and the current frame number to a
 * shared list, while Recorder logs keep progress values, starts and stops. The frame counter moves
 * on after each tick and the first step passes no time, so with quarter-second frames frame n
 * stands at n * 0.25 s. The remaining tests refuse null members, or stop the action or remove its
 * target from inside a callback.
 */
#include "ActionTestSupport.h"

#include "engine/core/Log.h"

using namespace engine;
using namespace scenetest;

namespace {

using Lines = std::vector<std::string>;

class Composite : public SceneTest {
  protected:
    // Built as a member initializer, so the running scene already exists when SetUp adds the node
    // to it.
    RefPtr<Node> root = runningRoot();
    Node* node = nullptr;
    Lines events;
    int frame = 0;

    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        root->addChild(node);
    }
    // The name is copied into the callback, but the frame number is read when the callback runs,
    // so the label tells when it fired and not when it was made.
    CallFunc* mark(const std::string& what) {
        return CallFunc::create([this, what] { events.push_back(what + "@" + std::to_string(frame)); });
    }
    // Frame 0 is the frame the action starts in.
    void frames(int n, float dt = QUARTER) {
        // The counter goes up after the tick, so a callback inside the very first tick still reads
        // 0.
        for (int i = 0; i < n; ++i, ++frame)
            tick(dt);
    }
};

TEST_F(Composite, SequenceRunsMembersInTurnAtTheirBoundaries) {
    node->runAction(Sequence::create(
        {mark("a"), DelayTime::create(0.5f), mark("b"), DelayTime::create(0.25f), mark("c"), mark("d")}));
    // The 0.5 s delay ends in frame 2 and the further 0.25 s in frame 3. The fifth frame, number
    // 4, only confirms that nothing runs twice.
    frames(5);
    // Leading instants run in the first step; the others in the frame that reaches their time.
    EXPECT_EQ(events, (Lines{"a@0", "b@2", "c@3", "d@3"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, SequenceOfOnlyZeroLengthMembersCompletesInOneStep) {
    node->setOpacity(255);
    // A fade of no length must still apply its end value, although the sequence passes over it
    // within a single step.
    node->runAction(Sequence::create({mark("a"), FadeTo::create(0, 10), DelayTime::create(0), mark("b")}));
    frames(1);
    EXPECT_EQ(events, (Lines{"a@0", "b@0"}));
    EXPECT_EQ(node->getOpacity(), 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, SequenceMembersEachStartAndStopOnce) {
    auto first = newLog(), second = newLog();
    node->runAction(Sequence::create({Recorder::create(0.5f, first), Recorder::create(0.5f, second)}));
    // The members share a boundary frame: at 0.5 s the first gets its 1 and the second its 0. That
    // is why two half-second members need five steps and not six.
    frames(6);
    EXPECT_EQ(first->updates, (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(second->updates, (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(second->starts, 1);
    EXPECT_EQ(second->stops, 1);
}

TEST_F(Composite, LongFrameCompletesEveryPassedMemberInOrder) {
    auto a = newLog(), b = newLog();
    node->runAction(Sequence::create({Recorder::create(1, a), mark("x"), Recorder::create(1, b), mark("y")}));
    frames(1);
    // Five seconds overrun the whole two-second sequence. The second recorder is entered when its
    // time is already over, so it gets a lone 1 with no 0 before it, and both marks carry frame 1.
    frames(1, 5.0f);
    EXPECT_EQ(a->updates.back(), 1);
    EXPECT_EQ(b->updates, (std::vector<float>{1}));
    EXPECT_EQ(events, (Lines{"x@1", "y@1"}));
}

TEST_F(Composite, EmptySequenceIsAZeroLengthNoOp) {
    node->runAction(Sequence::create({}));
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, NullMembersAreRefused) {
    LogCapture logs;
    EXPECT_EQ(Sequence::create({DelayTime::create(1), nullptr}), nullptr);
    EXPECT_EQ(Spawn::create({nullptr}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(ActionEase::create(nullptr, EaseType::QUAD_IN), nullptr);
    // One message for each of the five refused calls above.
    EXPECT_EQ(logs.count("null action"), 5u);
}

TEST_F(Composite, CallbackStoppingTheSequenceEndsItAtOnce) {
    auto rest = newLog();
    // The members after the callback would otherwise be due at once: mark("after") has no length,
    // so it belongs to the same step. The sequence must notice the stop between two members, not
    // only at the next frame.
    node->runAction(Sequence::create(
        {CallFunc::create([this] { node->stopAllActions(); }), mark("after"), Recorder::create(1, rest)}));
    frames(3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(rest->starts, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, CallbackRemovingTheTargetWithoutCleanupIsSafe) {
    bool deleted = false;
    Probe* p = Probe::create("p", nullptr, &deleted);
    root->addChild(p);
    // Drops the pool's reference, which would otherwise keep the node alive after its removal and
    // leave the flag false.
    AutoreleasePool::getInstance().drain();
    // The target is deleted as soon as its action's step returns; the rest never runs on it.
    p->runAction(
        Sequence::create({CallFunc::create([p] { p->removeFromParent(false); }), MoveBy::create(1, {1, 1})}));
    frames(3);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(ActionManager::getDefault()->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, RemoveSelfInsideSequenceStopsWhatFollows) {
    bool deleted = false;
    Probe* p = Probe::create("p", nullptr, &deleted);
    root->addChild(p);
    AutoreleasePool::getInstance().drain();
    // The delay ends in frame 1, where the removal and the mark fall due together, so the empty
    // event list shows that the removal cut the same step short.
    p->runAction(Sequence::create({DelayTime::create(QUARTER), RemoveSelf::create(), mark("after")}));
    frames(3);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(events.empty());
}

TEST_F(Composite, SpawnRunsMembersTogetherAndEndsWithTheLongest) {
    node->setOpacity(255);
    node->runAction(Spawn::create({MoveBy::create(1, {8, 0}), FadeTo::create(0.5f, 55), mark("now")}));
    frames(3); // t = 0, 0.25, 0.5
    EXPECT_EQ(node->getOpacity(), 55);
    EXPECT_FLOAT_EQ(node->getPositionX(), 4);
    EXPECT_EQ(events, (Lines{"now@0"}));
    // The fade ended at 0.5 s, but the move needs these two frames to reach 1 s, and only then is
    // the spawn finished.
    frames(2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 8);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, RepeatRestartsTheInnerActionEachRun) {
    auto log = newLog();
    // A new run begins in the frame that ends the one before, so the ends lie two frames apart,
    // not three.
    node->runAction(Repeat::create(Sequence::create({Recorder::create(0.5f, log), mark("end")}), 3));
    frames(8); // 1.5 s of runs after the first step, plus one
    EXPECT_EQ(events, (Lines{"end@2", "end@4", "end@6"}));
    EXPECT_EQ(log->starts, 3);
    EXPECT_EQ(log->stops, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, RepeatOfZeroLengthRunsAllTimesInOneStep) {
    int calls = 0;
    // A finite repeat may use up all its zero-length runs in one step. The endless one has to stop
    // after a single run per frame, or its step would not return.
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    frames(1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Composite, RepeatForeverLoopsAndExposesItsInnerAction) {
    DelayTime* delay = DelayTime::create(0.5f);
    Sequence* run = Sequence::create({delay, mark("loop")});
    auto* forever = RepeatForever::create(run);
    forever->setTag(7);
    node->runAction(forever);
    EXPECT_EQ(forever->getInnerAction(), run);
    frames(7);
    EXPECT_EQ(events, (Lines{"loop@2", "loop@4", "loop@6"}));
    EXPECT_EQ(node->getActionByTag(7), forever);
    EXPECT_FALSE(forever->isDone());
}

TEST_F(Composite, RepeatForeverCarriesLeftoverTimeIntoTheNextRun) {
    auto log = newLog();
    node->runAction(RepeatForever::create(Recorder::create(1, log)));
    frames(1);
    frames(1, 1.25f); // one run ends and 0.25 s of the next passes
    // The long frame ends the first run with 1, then starts the second and moves it on by 1.25 - 1
    // = 0.25 s. Dropping the remainder would make loops drift behind the clock.
    EXPECT_EQ(log->updates, (std::vector<float>{0, 1, 0, 0.25f}));
    EXPECT_EQ(log->starts, 2);
}

TEST_F(Composite, RepeatForeverOfZeroLengthRunsOncePerFrame) {
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create({CallFunc::create([&] { ++calls; })})));
    frames(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(Composite, StoppingAForeverLoopStopsItsInnerAction) {
    auto log = newLog();
    node->runAction(RepeatForever::create(Recorder::create(1, log)));
    // Two frames bring the recorder to 0.25 s, well before its end, so the one stop counted can
    // only come from the outer action passing it on.
    frames(2);
    node->stopAllActions();
    EXPECT_EQ(log->stops, 1);
}

} // namespace

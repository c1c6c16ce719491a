/*
 * Drives the director one frame at a time against a view that records what it is asked to present,
 * and checks the order of work within a frame, stopping and restarting, touch tracking, the safe
 * area and ending. The fixture installs the view and a scene; each test then hooks into the shared
 * scheduler, main thread queue or event dispatcher, or works on the view, and steps the loop with
 * a time it chooses. Those shared objects outlive a test, so whatever is registered there has to
 * be taken out again before the next one.
 */
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class RecordingView : public GLView {
public:
    RecordingView() : GLView("test", {128, 192}) {}
    bool pollEvents() override { return true; }
    void present(const RenderQueue& queue, Color4B clear) override {
        ++presented;
        lastClear = clear;
        lastQuads = queue.size();
    }
    int presented = 0;
    Color4B lastClear;
    size_t lastQuads = 0;
};

// Counts its deletions so a test can see when the pool let go.
class Tracked : public Ref {
public:
    explicit Tracked(int& deleted) : _deleted(deleted) {}
    ~Tracked() override { ++_deleted; }

private:
    int& _deleted;
};

class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director->setOpenGLView(&view);
        director->runWithScene(Scene::create());
    }
    // The scheduled lambdas refer to locals of a finished test body, so they go first. The
    // director outlives the fixture, so its pointer to the view member is cleared before that
    // member is destroyed.
    void TearDown() override {
        Scheduler::getDefault()->unscheduleAllForTarget(this);
        director->reset();
        director->setOpenGLView(nullptr);
    }
    Director* director = Director::getInstance();
    RecordingView view;
    std::vector<std::string> trace;
};

TEST_F(DirectorFixture, FrameRunsQueueThenSchedulerThenPresentThenPool) {
    int deleted = 0;
    Scheduler::getDefault()->scheduleUpdate(this, -1, false, [&](float) {
        trace.push_back("update");
        (new Tracked(deleted))->autorelease();
    });
    // Posted after the update was scheduled, so "queued" coming first in the trace cannot be due
    // to the order of registration.
    MainThreadQueue::getInstance().post([&] { trace.push_back("queued"); });
    director->setClearColor({32 / 255.0f, 41 / 255.0f, 83 / 255.0f, 1});
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"queued", "update"}));
    EXPECT_EQ(view.presented, 1);
    EXPECT_EQ(view.lastClear, Color4B(32, 41, 83, 255));
    EXPECT_EQ(deleted, 1); // drained after drawing
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(DirectorFixture, StoppedAnimationSkipsTicksAndTheFirstFrameBackHasZeroTime) {
    std::vector<float> steps;
    Scheduler::getDefault()->scheduleUpdate(this, 0, false, [&](float dt) { steps.push_back(dt); });
    director->mainLoop(0.5f);
    director->stopAnimation();
    director->mainLoop(0.5f);
    director->mainLoop(0.5f);
    EXPECT_EQ(view.presented, 1);
    director->startAnimation();
    director->mainLoop(3.0f); // time spent in the background does not count
    director->mainLoop(0.25f);
    // The two steps while stopped give no tick at all, and the 3 s step arrives as 0, so three
    // ticks go with three presents.
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 0.0f, 0.25f}));
    EXPECT_EQ(view.presented, 3);
}

TEST_F(DirectorFixture, ViewFeedsTouchesAndTracksThoseDown) {
    struct Seen {
        std::vector<std::string> phases;
    } seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
        seen.phases.push_back("began " + std::to_string(static_cast<int>(t[0]->getLocation().x)));
    };
    listener->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { seen.phases.push_back("ended"); };
    EventDispatcher::getDefault()->addEventListenerWithFixedPriority(listener, -100000);

    // Both touches arrive in one callback, so the trace gets a single "began" entry, with the x of
    // the first touch.
    view.handleTouchesBegin({{0, {10, 20}}, {1, {30, 40}}});
    ASSERT_EQ(view.getAllTouches().size(), 2u);
    view.handleTouchesEnd({{0, {10, 20}}});
    ASSERT_EQ(view.getAllTouches().size(), 1u);
    EXPECT_EQ(view.getAllTouches()[0].id, 1);
    view.handleTouchesCancel({{1, {30, 40}}});
    EXPECT_TRUE(view.getAllTouches().empty());
    // The cancel leaves no entry: no callback is set for it, and it must not arrive as an end.
    EXPECT_EQ(seen.phases, (std::vector<std::string>{"began 10", "ended"}));
    EventDispatcher::getDefault()->removeEventListener(listener);
}

TEST_F(DirectorFixture, SafeAreaAndZeroSizedFrames) {
    view.setSafeAreaInsets(4, 0, 4, 10);
    // The view is 128 by 192, so the width is 128 - 4 - 4 = 120 and the height 192 - 10 = 182.
    EXPECT_EQ(view.getSafeAreaRect(), Rect(4, 0, 120, 182));
    view.setFrameSize(0, 0); // minimised
    // Plain subtraction would give a size of -8 by -10; it is held at 0 while the origin keeps its
    // inset.
    EXPECT_EQ(view.getSafeAreaRect(), Rect(4, 0, 0, 0));
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(view.presented, 1);
}

TEST_F(DirectorFixture, EndIsReportedAfterTheFrame) {
    Scheduler::getDefault()->scheduleUpdate(this, 0, false, [&](float) { director->end(); });
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(director->isEnded());
    EXPECT_EQ(view.presented, 1); // the frame that asked still completes
}

} // namespace
} // namespace engine

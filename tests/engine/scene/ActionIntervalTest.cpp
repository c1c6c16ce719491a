/*
 * Checks the timing rules of interval actions, the values that property actions give a node, and
 * the instant actions. A Recorder writes down each progress value it receives, so the timing tests
 * can compare the whole series. The property tests are a table of cases run through one body,
 * which sets a start value, runs a one-second action and reads the node at half time and at the
 * end. Nearly all expectations depend on the first step passing no time, so an action of n frames
 * needs n + 1 ticks.
 */
#include "ActionTestSupport.h"

#include "engine/core/Log.h"

#include <cmath>

using namespace engine;
using namespace scenetest;

namespace {

// Gives the tests a node inside a running scene. The property suite below derives from it to get
// the same setup.
class ActionTiming : public SceneTest {
  protected:
    RefPtr<Node> root = runningRoot();
    Node* node = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        node = Node::create();
        root->addChild(node);
    }
};

TEST_F(ActionTiming, FirstStepDoesNotAdvanceTime) {
    auto log = newLog();
    node->runAction(Recorder::create(1.0f, log));
    tick(QUARTER, 5);
    EXPECT_EQ(log->updates, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(log->stops, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, SixtyFramesOfASixtiethFinishAOneSecondAction) {
    auto log = newLog();
    node->runAction(Recorder::create(1.0f, log));
    // The first tick passes no time, so 60 ticks cover only 59 sixtieths and the action must still
    // be running.
    tick(FRAME, 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Adding up sixty float sixtieths need not give exactly 1. The action must still end on this
    // tick, with progress exactly 1, rather than linger for another frame.
    tick(FRAME);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log->updates.back(), 1.0f);
}

TEST_F(ActionTiming, ZeroLengthReachesTheEndInItsFirstStep) {
    auto log = newLog();
    node->runAction(Recorder::create(0, log));
    tick(FRAME);
    // No 0 comes first: a start value would show up for one frame, and computing it would divide
    // zero by zero.
    EXPECT_EQ(log->updates, (std::vector<float>{1}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ImmediateFadeHasNoInBetweenFrame) {
    node->setOpacity(255);
    node->runAction(FadeTo::create(0, 0));
    tick();
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTiming, LongFrameClampsProgress) {
    auto log = newLog();
    node->runAction(Recorder::create(0.5f, log));
    tick(FRAME);
    // Ten seconds are twenty times the duration, but the recorded progress must be 1 and not 20.
    tick(10.0f);
    EXPECT_EQ(log->updates, (std::vector<float>{0, 1}));
}

TEST_F(ActionTiming, BadDurationsGiveNull) {
    LogCapture logs;
    EXPECT_EQ(MoveBy::create(-1, {1, 1}), nullptr);
    // NaN compares false with everything, so a bare check for a duration below zero would let it
    // through.
    EXPECT_EQ(DelayTime::create(std::nanf("")), nullptr);
    EXPECT_EQ(FadeTo::create(-0.5f, 3), nullptr);
    EXPECT_TRUE(logs.contains("invalid duration"));
}

TEST_F(ActionTiming, RestartedActionStartsOver) {
    auto log = newLog();
    // This reference keeps the action alive after the manager lets it go, so that the same object
    // can run again.
    RefPtr<Recorder> r(Recorder::create(QUARTER, log));
    node->runAction(r.get());
    tick(QUARTER, 2);
    // The second run must reset elapsed time and the finished state. Otherwise the log would not
    // begin again with 0.
    node->runAction(r.get());
    tick(QUARTER, 2);
    EXPECT_EQ(log->updates, (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(log->starts, 2);
    EXPECT_EQ(log->stops, 2);
}

// Start and end values of the property actions, and the midpoint after half the time.
struct PropertyCase {
    // Doubles as the test name, so it must be unique within the table and hold only letters,
    // digits and underscores.
    const char* what;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    // Folds what the case checks into one float, so that a single comparison can cover two
    // components.
    std::function<float(const Node*)> read;
    float half, end;
};

// WithParamInterface adds only the parameter access. TestWithParam would bring in a second test
// base class beside the one from ActionTiming.
class PropertyActions : public ActionTiming, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(PropertyActions, HalfwayAndEnd) {
    const PropertyCase& c = GetParam();
    // Must come before runAction, because the actions work from the value the node has when they
    // start.
    c.prepare(node);
    node->runAction(c.make());
    tick(QUARTER, 3); // 1 s actions: t = 0, 0.25, 0.5
    EXPECT_NEAR(c.read(node), c.half, 1e-4) << c.what;
    tick(QUARTER, 2);
    EXPECT_NEAR(c.read(node), c.end, 1e-4) << c.what;
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Packed cases multiply one component by 1000: MoveTo at half time is (15, 4), read as 15 + 4000.
// Neighbouring floats of that size differ by more than the 1e-4 margin, so these cases must match
// exactly. RotateToShortWay goes from 350 up through 360 to 370 instead of turning back to 10.
// FadeIn expects 127 because 127.5 is cut, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyActions,
    ::testing::Values(
        PropertyCase{"MoveTo", [](Node* n) { n->setPosition(10, 0); },
                     [] {
                         return MoveTo::create(1, {20, 8});
                     },
                     [](const Node* n) { return n->getPositionX() + 1000 * n->getPositionY(); }, 15 + 4000,
                     20 + 8000},
        PropertyCase{"MoveBy", [](Node* n) { n->setPosition(10, 0); },
                     [] {
                         // Relative to the start at 10: half of -4 gives 8, all of it gives 6.
                         return MoveBy::create(1, {-4, 0});
                     },
                     [](const Node* n) { return n->getPositionX(); }, 8, 6},
        PropertyCase{"ScaleTo", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(1, 3); },
                     [](const Node* n) { return n->getScaleX() + n->getScaleY(); }, 4, 6},
        PropertyCase{"ScaleToAxes", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(1, -1, 2); },
                     [](const Node* n) { return n->getScaleX() * 1000 + n->getScaleY(); }, 0 + 1.5f,
                     -1000 + 2},
        PropertyCase{"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1, 360); },
                     [](const Node* n) { return n->getRotation(); }, 190, 370},
        PropertyCase{"RotateToShortWay", [](Node* n) { n->setRotation(350); },
                     [] { return RotateTo::create(1, 10); }, [](const Node* n) { return n->getRotation(); },
                     360, 370},
        PropertyCase{"FadeTo", [](Node* n) { n->setOpacity(200); }, [] { return FadeTo::create(1, 100); },
                     [](const Node* n) { return float(n->getOpacity()); }, 150, 100},
        PropertyCase{"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); },
                     [](const Node* n) { return float(n->getOpacity()); }, 127, 255},
        PropertyCase{"FadeOut", [](Node* n) { n->setOpacity(255); }, [] { return FadeOut::create(1); },
                     [](const Node* n) { return float(n->getOpacity()); }, 127, 0},
        PropertyCase{"TintTo",
                     [](Node* n) {
                         // Red rises while blue falls, so both pass 127.5 at half time, and both
                         // are expected to be cut to 127. Green has the same start and end and is
                         // not read.
                         n->setColor({0, 100, 255});
                     },
                     [] {
                         return TintTo::create(1, {255, 100, 0});
                     },
                     [](const Node* n) { return float(n->getColor().r) * 1000 + n->getColor().b; },
                     127 * 1000 + 127, 255 * 1000}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(ActionTiming, InstantsDoTheirWorkInTheirOnlyStep) {
    node->setVisible(false);
    node->runAction(Show::create());
    tick();
    EXPECT_TRUE(node->isVisible());
    node->runAction(Hide::create());
    tick();
    EXPECT_FALSE(node->isVisible());

    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    // Two ticks more than needed, to show that the callback does not run again.
    tick(FRAME, 3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, RemoveSelfCleansUpTheTarget) {
    bool deleted = false;
    Probe* p = Probe::create("p", nullptr, &deleted);
    root->addChild(p);
    AutoreleasePool::getInstance().drain();
    // This delay would keep running for ten seconds. It is here to show that the removal also ends
    // the target's other actions, so that none is left in the manager.
    p->runAction(DelayTime::create(10));
    p->runAction(RemoveSelf::create());
    tick();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(ActionManager::getDefault()->getNumberOfRunningActions(), 0u);
}

} // namespace

/*
 * Drives UIHelper's show and hide calls on nodes in a scene and checks position, visibility and
 * running actions at chosen moments. Time passes only when a test calls Tick or Run, which step
 * the shared Scheduler, so a tween can be stopped halfway and measured. After an animated call the
 * tests use Tick(0) to give the new actions a first step that takes no time, then Run for the
 * stretch to be observed. Elements come from AddElement, with or without layouts, since UIHelper
 * moves the first kind and only toggles the second.
 */
#include "game/ui/UIHelper.h"

#include "kvlib/core/kvGraphics.h"
#include "kvlib/ui/kvUILayout.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 1000 x 500 screen without a window.
class HeadlessView : public engine::GLView {
  public:
    // Registers itself with the Director for as long as it lives; the destructor takes it out
    // again so that no dangling view is left behind.
    HeadlessView() : GLView("ui helper test", {1000, 500}) {
        engine::Director::getInstance()->setOpenGLView(this);
    }
    ~HeadlessView() override { engine::Director::getInstance()->setOpenGLView(nullptr); }
    bool pollEvents() override { return true; }
    void present(const engine::RenderQueue&, engine::Color4B) override {}
};

// Elements of 100 x 50 points in a running scene. "onscreen" centres an element on the screen:
// (500, 250) less half its size gives the position (450, 225); "offscreen" centres it half a
// screen lower, at y = -250 - 25, and "aside" at the right edge, x = 1000 - 50.
class UIHelperTest : public ::testing::Test {
  protected:
    static constexpr float ON_Y = 225;
    static constexpr float OFF_Y = -275;

    void SetUp() override {
        graphics.Install();
        scene = engine::Scene::create();
        // The fixture's own reference, given back by release in TearDown, keeps the scene alive
        // between the two.
        scene->retain();
        // Called by hand because the scene is never handed to the Director; onExit in TearDown is
        // its counterpart.
        scene->onEnter();
    }
    void TearDown() override {
        scene->onExit();
        scene->removeAllChildren();
        scene->release();
        // The action manager and the scheduler are shared by the whole process, so an action left
        // over from one test would otherwise go on in the next.
        engine::ActionManager::getDefault()->reset();
        engine::Scheduler::getDefault()->reset();
        engine::AutoreleasePool::getInstance().drain();
    }

    // With layouts, the element already stands at "onscreen" when this returns; tests read ON_Y
    // from it without another call.
    kvUILayoutableNode* AddElement(bool withLayouts = true) {
        kvUILayoutableNode* element = kvUILayoutableNode::create("element");
        element->setContentSize({100, 50});
        scene->addChild(element);
        element->ReLayout();
        if (withLayouts) {
            const engine::Vec2 centre(0.5f, 0.5f);
            element->AddLayout(kvUILayout::create("onscreen", {0.5f, 0.5f}, centre, kvUILayout::NO_SIZE,
                                                  kvUILayout::NO_SIZE),
                               ORIENTATION_BOTH);
            element->AddLayout(kvUILayout::create("offscreen", {0.5f, -0.5f}, centre, kvUILayout::NO_SIZE,
                                                  kvUILayout::NO_SIZE),
                               ORIENTATION_BOTH);
            element->AddLayout(
                kvUILayout::create("aside", {1.0f, 0.5f}, centre, kvUILayout::NO_SIZE, kvUILayout::NO_SIZE),
                ORIENTATION_BOTH);
        }
        return element;
    }

    static void Tick(float dt) { engine::Scheduler::getDefault()->update(dt); }
    static void Run(float seconds, float dt = 0.02f) {
        // The small slack keeps float rounding from adding a step: Run(0.1f) takes five steps of
        // 0.02 even if their sum falls just short. A time that is no multiple of dt runs over by
        // less than one step.
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            Tick(dt);
        }
    }

    // Declared before graphics, so it is built first and destroyed last, and the screen is there
    // for as long as graphics exists.
    HeadlessView view;
    kvGraphics graphics;
    engine::Scene* scene = nullptr;
};

TEST_F(UIHelperTest, ElementWithoutLayoutsOnlyTogglesVisibility) {
    kvUILayoutableNode* element = AddElement(false);
    element->setPosition(12, 34);
    UIHelper::ShowHide(element, false);
    EXPECT_FALSE(element->isVisible());
    EXPECT_EQ(element->getNumberOfRunningActions(), 0u);
    UIHelper::ShowHide(element, true);
    EXPECT_TRUE(element->isVisible());
    // With no layout to go to, the element stays where it was put, and no action is started for
    // it.
    EXPECT_EQ(element->getPosition(), engine::Vec2(12, 34));
    EXPECT_EQ(element->getNumberOfRunningActions(), 0u);
}

TEST_F(UIHelperTest, ShowAfterWaitsItsDelayAndALaterCallReplacesAWaitingShow) {
    struct Case {
        const char* what;
        float delay;
        bool hideMeanwhile; // a hide before the delay is over
        bool shownEarly, shownLate;
    };
    const Case cases[] = {
        {"at once", 0, false, true, true},
        {"after its delay", 0.3f, false, false, true},
        {"hidden before its time", 0.3f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvUILayoutableNode* element = AddElement(false);
        element->setVisible(true);
        // A delayed show first hides the element, although it was visible: 0.1 s into a delay of
        // 0.3 s it is out of sight.
        UIHelper::ShowAfter(element, true, c.delay);
        Run(0.1f);
        EXPECT_EQ(element->isVisible(), c.shownEarly) << "waiting where it stands";
        // This has to cancel the waiting show as well, or the element would turn up at 0.3 s,
        // before the last look at about 0.5 s.
        if (c.hideMeanwhile) UIHelper::ShowAfter(element, false);
        Run(0.4f);
        EXPECT_EQ(element->isVisible(), c.shownLate);
    }
    // Without layouts ShowHide passes its delay on.
    kvUILayoutableNode* plain = AddElement(false);
    UIHelper::ShowHide(plain, false);
    UIHelper::ShowHide(plain, true, 0.3f);
    EXPECT_FALSE(plain->isVisible());
    Run(0.4f);
    EXPECT_TRUE(plain->isVisible());
}

TEST_F(UIHelperTest, ShowHideUsesTheGamesTimingsAndEasings) {
    kvUILayoutableNode* element = AddElement();
    ASSERT_FLOAT_EQ(element->getPositionY(), ON_Y);
    UIHelper::ShowHide(element, false);
    Tick(0);
    Run(UIHelper::BUTTON_LEAVE_TIME / 2);
    // Quartic in: a sixteenth of the way at half time.
    EXPECT_NEAR(element->getPositionY(), ON_Y + (OFF_Y - ON_Y) / 16, 0.5f);
    EXPECT_TRUE(element->isVisible());
    // One step beyond the end, so that the hide's closing step has run too and the element is
    // invisible.
    Run(UIHelper::BUTTON_LEAVE_TIME / 2 + 0.02f);
    EXPECT_FLOAT_EQ(element->getPositionY(), OFF_Y);
    EXPECT_FALSE(element->isVisible());
    // Without the removal flag a hidden element stays in the scene, ready for the show that
    // follows.
    EXPECT_EQ(element->getParent(), scene);

    UIHelper::ShowHide(element, true);
    Tick(0);
    EXPECT_TRUE(element->isVisible()); // shown as the tween starts
    Run(UIHelper::BUTTON_APPEAR_TIME / 2);
    // Quartic out: fifteen sixteenths of the way at half time.
    EXPECT_NEAR(element->getPositionY(), OFF_Y + (ON_Y - OFF_Y) * 15 / 16, 0.5f);
    Run(UIHelper::BUTTON_APPEAR_TIME / 2 + 0.02f);
    EXPECT_FLOAT_EQ(element->getPositionY(), ON_Y);
}

TEST_F(UIHelperTest, AnimatedHideWithRemovalDetachesImmediateOneDoesNot) {
    kvUILayoutableNode* animated = AddElement();
    // Removal drops the scene's reference, so this one keeps the element alive for the getParent
    // check afterwards.
    engine::RefPtr<kvUILayoutableNode> hold(animated);
    UIHelper::HideNode(animated, false, "offscreen", 0.3f, QUAD_IN, true);
    Tick(0);
    // 0.2 s into a hide of 0.3 s the element is still attached; it is detached only once the tween
    // is over.
    Run(0.2f);
    EXPECT_EQ(animated->getParent(), scene);
    Run(0.2f);
    EXPECT_EQ(animated->getParent(), nullptr);

    kvUILayoutableNode* immediate = AddElement();
    // A long action that the immediate hide has to clear, as the count of 0 below confirms.
    immediate->runAction(engine::DelayTime::create(10));
    UIHelper::HideNode(immediate, true, "aside", 0.3f, QUAD_IN, true);
    // The removal flag is set here too, but the immediate form leaves the element with its parent.
    EXPECT_EQ(immediate->getParent(), scene);
    EXPECT_FALSE(immediate->isVisible());
    EXPECT_FLOAT_EQ(immediate->getPositionX(), 950);
    EXPECT_EQ(immediate->getNumberOfRunningActions(), 0u);
}

TEST_F(UIHelperTest, ShowDuringAHideReversesItFromWhereItIs) {
    kvUILayoutableNode* element = AddElement();
    UIHelper::HideNode(element, false);
    Tick(0);
    Run(0.1f);
    float midway = element->getPositionY();
    ASSERT_LT(midway, ON_Y);
    ASSERT_GT(midway, OFF_Y);
    // The show has to stop the running hide and start from the present height; the check after
    // Tick(0) would catch a jump to OFF_Y.
    UIHelper::ShowNode(element, false, 0, 0.4f, QUAD_OUT);
    Tick(0);
    EXPECT_FLOAT_EQ(element->getPositionY(), midway);
    Run(0.5f);
    EXPECT_TRUE(element->isVisible()); // the hide's last step never ran
    EXPECT_FLOAT_EQ(element->getPositionY(), ON_Y);
}

TEST_F(UIHelperTest, DelayedShowWaitsImmediateShowIgnoresTheDelay) {
    kvUILayoutableNode* delayed = AddElement();
    // The immediate hide puts the element at OFF_Y in a single call, so the delayed show starts
    // from a known place.
    UIHelper::HideNode(delayed, true);
    UIHelper::ShowNode(delayed, false, 0.5f, 0.2f, QUAD_OUT);
    Tick(0);
    Run(0.4f);
    EXPECT_FLOAT_EQ(delayed->getPositionY(), OFF_Y); // still waiting, and not shown where it waits
    EXPECT_FALSE(delayed->isVisible());
    // 0.8 s in all, past the 0.5 s delay and the 0.2 s tween.
    Run(0.4f);
    EXPECT_TRUE(delayed->isVisible());
    EXPECT_FLOAT_EQ(delayed->getPositionY(), ON_Y);

    kvUILayoutableNode* immediate = AddElement();
    UIHelper::HideNode(immediate, true);
    // Neither the delay of 5 s nor the duration of 3 s counts: the element is in place before any
    // tick.
    UIHelper::ShowNode(immediate, true, 5, 3, QUAD_OUT);
    EXPECT_TRUE(immediate->isVisible());
    EXPECT_FLOAT_EQ(immediate->getPositionY(), ON_Y);
}

TEST_F(UIHelperTest, ListFormsTreatEveryElementAlike) {
    // The third element has no layouts, so the lists mix elements that move with one that only
    // toggles.
    std::vector<kvUILayoutable*> elements = {AddElement(), AddElement(), AddElement(false)};
    UIHelper::HideNodes(elements, true);
    for (kvUILayoutable* element : elements) {
        EXPECT_FALSE(element->GetNode()->isVisible());
    }
    UIHelper::ShowNodes(elements, true);
    for (kvUILayoutable* element : elements) {
        EXPECT_TRUE(element->GetNode()->isVisible());
    }
    UIHelper::ShowHide(elements, false);
    Tick(0);
    // The extra 0.04 s carries the run past the end of the tween, after which the elements turn
    // invisible.
    Run(UIHelper::BUTTON_LEAVE_TIME + 0.04f);
    for (kvUILayoutable* element : elements) {
        EXPECT_FALSE(element->GetNode()->isVisible());
    }
    EXPECT_FLOAT_EQ(elements[0]->GetNode()->getPositionY(), OFF_Y);
    UIHelper::HideNodes({}, false);
    // The type is spelled out because a bare {} could also stand for a null element pointer and
    // pick the single-element form. An empty list has to pass without effect.
    UIHelper::ShowHide(std::vector<kvUILayoutable*>{}, true);
}

} // namespace

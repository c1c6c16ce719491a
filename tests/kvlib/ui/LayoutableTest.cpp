/*
 * Checks how a kvUILayoutableNode files named layouts per orientation, picks a current one and
 * turns its screen fractions into position, scale and opacity. The fixture puts a 100 x 50 node on
 * a 1000 x 500 screen, so a layout at {0.1, 0.1} lands at (100, 50) and the landscape (H) slot is
 * in force until a test turns the screen. Tests change layouts, resize and notify listeners, or
 * run frames for a tween, then compare the node with numbers worked out by hand. The stacking
 * tests at the end place plain child nodes and need no layouts.
 */
#include "kvlib/ui/kvUILayoutableNode.h"

#include "UITestEnv.h"

#include "engine/scene/Actions.h"

namespace {

using Layout = kvUILayout;
// A size of -1 sets nothing on that axis; the interpolation test gives a width and leaves the
// height at -1.
constexpr engine::Size NONE{-1, -1};

// Only name, position and alpha vary; the rest is zero or NONE, so an expected position is just
// the fraction times the screen size.
kvUILayout* At(const std::string& name, engine::Vec2 position, uint8_t alpha = 255) {
    return Layout::create(name, position, {0, 0}, NONE, NONE, 0, alpha);
}

class Layoutable : public uitest::UIFixture {
  protected:
    void SetUp() override {
        UIFixture::SetUp();
        node = kvUILayoutableNode::create("n");
        node->setContentSize({100, 50});
        // The node must be on stage before layouts are added: off stage they are filed without
        // moving it.
        scene->addChild(node);
        node->_InitNode();
    }
    kvUILayoutableNode* node = nullptr;
};

TEST_F(Layoutable, AddingAnotherNameKeepsTheCurrentLayoutAndTheSameNameReplacesIt) {
    // The first layout added becomes current and moves the node at once; "b" is merely filed.
    node->AddLayout(At("a", {0.1f, 0.1f}), ORIENTATION_BOTH);
    node->AddLayout(At("b", {0.5f, 0.5f}), ORIENTATION_BOTH);
    EXPECT_EQ(node->_GetCurrentLayout()->name, "a");
    EXPECT_EQ(node->getPosition(), engine::Vec2(100, 50));

    kvUILayout* replacement = At("a", {0.2f, 0.2f});
    // Filed for H alone, so the V slot keeps the old "a". As the replaced layout was the current
    // one on this landscape screen, the new one takes over and is applied: 0.2 of 1000 x 500 is
    // (200, 100).
    node->AddLayout(replacement, ORIENTATION_H);
    EXPECT_EQ(node->_GetCurrentLayout(), replacement);
    EXPECT_EQ(node->_FindLayoutByName("a", ORIENTATION_H), replacement);
    EXPECT_NE(node->_FindLayoutByName("a", ORIENTATION_V), replacement);
    EXPECT_EQ(node->getPosition(), engine::Vec2(200, 100));
}

// An empty name is looked up as "-", and adding for V leaves the H slot without an entry.
TEST_F(Layoutable, UnnamedLayoutIsFiledAsDash) {
    node->AddLayout(At("", {0, 0}), ORIENTATION_V);
    EXPECT_NE(node->_FindLayoutByName("-", ORIENTATION_V), nullptr);
    EXPECT_EQ(node->_FindLayoutByName("-", ORIENTATION_H), nullptr);
}

TEST_F(Layoutable, FollowsTheScreenWhenItTurns) {
    kvUILayoutableNode* both = kvUILayoutableNode::create("both");
    both->setContentSize({100, 50});
    scene->addChild(both);
    both->_InitNode();
    both->AddLayout(At("onscreen", {0.5f, 0.5f}), ORIENTATION_BOTH);
    // The first argument is the landscape layout and the second the portrait one: at 500 x 1000
    // the node goes to 0.9, (450, 900), and back at 1000 x 500 to 0.1, (100, 50).
    node->AddLayouts(At("onscreen", {0.1f, 0.1f}), At("onscreen", {0.9f, 0.9f}));

    Resize(500, 1000);
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(both->getPosition(), engine::Vec2(250, 500));
    EXPECT_EQ(node->getPosition(), engine::Vec2(450, 900));

    Resize(1000, 500);
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(both->getPosition(), engine::Vec2(500, 250));
    EXPECT_EQ(node->getPosition(), engine::Vec2(100, 50));
}

// With the flag off the node stays at (500, 250), where the 2000 x 1000 screen would have put it
// at (1000, 500).
TEST_F(Layoutable, RelayoutFlagOffIgnoresResolutionChanges) {
    node->AddLayout(At("l", {0.5f, 0.5f}), ORIENTATION_BOTH);
    node->SetReLayoutOnResolutionChange(false);
    Resize(2000, 1000);
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(node->getPosition(), engine::Vec2(500, 250));
}

// Sharing one object between the orientations is reported in the log but still accepted, so the V
// lookup returns it.
TEST_F(Layoutable, IdenticalObjectsForBothOrientationsAreLogged) {
    kvUILayout* layout = At("l", {0, 0});
    node->AddLayouts(layout, layout);
    EXPECT_TRUE(logs.contains("both layouts are identical, did you forget a ->Clone?"));
    EXPECT_EQ(node->GetCurrentLayout(ORIENTATION_V), layout);
}

// Choosing a layout by name changes which one is current and leaves the node where it is until
// _ApplyLayout runs.
TEST_F(Layoutable, SetLayoutByNameAppliesNothing) {
    node->AddLayout(At("on", {0.1f, 0.1f}), ORIENTATION_BOTH);
    node->AddLayout(At("off", {0.9f, 0.9f}), ORIENTATION_H);
    EXPECT_EQ(node->SetLayout("off")->name, "off");
    // "off" has no V entry, so the current V layout becomes null instead of staying at "on".
    EXPECT_EQ(node->GetCurrentLayout(ORIENTATION_V), nullptr);
    EXPECT_EQ(node->getPosition(), engine::Vec2(100, 50));
    node->_ApplyLayout();
    EXPECT_EQ(node->getPosition(), engine::Vec2(900, 450));
}

// Given an object instead of a name, SetLayout moves the node at once but does not file the
// layout. RemoveLayouts clears the current layout too, even one that was never filed, and
// _ApplyLayout then returns false.
TEST_F(Layoutable, SetLayoutObjectAppliesWithoutFiling) {
    kvUILayout* layout = At("loose", {0.3f, 0.3f});
    node->SetLayout(layout, ORIENTATION_BOTH);
    EXPECT_EQ(node->getPosition(), engine::Vec2(300, 150));
    EXPECT_EQ(node->_FindLayoutByName("loose", ORIENTATION_H), nullptr);
    node->RemoveLayouts();
    EXPECT_EQ(node->_GetCurrentLayout(), nullptr);
    EXPECT_FALSE(node->_ApplyLayout());
}

TEST_F(Layoutable, NothingIsAppliedOffStageUntilTheNodeEnters) {
    kvUILayoutableNode* later = kvUILayoutableNode::create("later");
    // Without a parent nothing else owns the node, so the test holds its own reference until the
    // scene has taken one.
    later->retain();
    later->AddLayout(At("l", {0.5f, 0.5f}), ORIENTATION_BOTH);
    EXPECT_EQ(later->getPosition(), engine::Vec2(0, 0));
    // Entering the stage applies the layout that was filed earlier; no further call is needed.
    scene->addChild(later);
    later->release();
    EXPECT_EQ(later->getPosition(), engine::Vec2(500, 250));
}

// A MoveBy left running would carry the node away from the layout just applied.
TEST_F(Layoutable, ApplyingStopsRunningActions) {
    node->runAction(engine::MoveBy::create(5, {100, 0}));
    node->AddLayout(At("l", {0, 0}), ORIENTATION_BOTH);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Layoutable, TweenMovesToTheLayoutAndMakesItCurrent) {
    node->AddLayout(At("on", {0.1f, 0.1f}), ORIENTATION_BOTH);
    node->AddLayout(At("off", {0.5f, 1.0f}, 0), ORIENTATION_BOTH);
    // The destination is current as soon as the tween starts, although the node has yet to move.
    node->Tween("off", 1.0f, QUAD_IN, 0, kvUILayoutable::TWEEN_PARAM_HIDE);
    EXPECT_EQ(node->_GetCurrentLayout()->name, "off");
    ASSERT_NE(node->getActionByTag(kvUILayoutable::TWEEN_TAG), nullptr);

    // The first frame starts the action without advancing it, so 31 frames make 30 steps, half of
    // the one second.
    Frames(31); // half way under t^2: a quarter of the distance
    EXPECT_NEAR(node->getPositionX(), 100 + 400 * 0.25f, 1);
    // TWEEN_PARAM_HIDE takes effect at the end, so the node stays visible while it moves and
    // fades.
    EXPECT_TRUE(node->isVisible());
    Frames(30);
    EXPECT_EQ(node->getPosition(), engine::Vec2(500, 500));
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FALSE(node->isVisible());

    // A later resolution change keeps it at the destination.
    kvResolutionChangeListener::NotifyAll();
    EXPECT_EQ(node->getPosition(), engine::Vec2(500, 500));
}

// TWEEN_PARAM_SHOW does not wait for the delay: the node is visible within two frames. After 30
// frames the 0.5 s delay has at most just run out and the node has not moved; 70 frames cover
// delay and movement, 60 frames together.
TEST_F(Layoutable, TweenWaitsForItsDelayAndShowsAtTheStart) {
    node->AddLayout(At("off", {0, 0}), ORIENTATION_BOTH);
    node->AddLayout(At("on", {0.5f, 0.5f}), ORIENTATION_BOTH);
    node->setVisible(false);
    node->Tween("on", 0.5f, QUART_OUT, 0.5f, kvUILayoutable::TWEEN_PARAM_SHOW);
    Frames(2);
    EXPECT_TRUE(node->isVisible());
    Frames(28);
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
    Frames(40);
    EXPECT_EQ(node->getPosition(), engine::Vec2(500, 250));
}

TEST_F(Layoutable, TweenWithRemovalDetachesAtTheEnd) {
    node->AddLayout(At("off", {1, 1}), ORIENTATION_BOTH);
    node->Tween("off", 0.2f, QUART_IN, 0, kvUILayoutable::TWEEN_PARAM_REMOVE);
    Frames(5);
    EXPECT_EQ(node->getParent(), scene);
    // The tween takes 12 frames, so 25 in all are enough. Removal drops the scene's reference,
    // which is why the check asks the scene and not the node.
    Frames(20);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(Layoutable, TweenReplacesOnlyAnEarlierTween) {
    node->AddLayout(At("a", {0, 0}), ORIENTATION_BOTH);
    node->AddLayout(At("b", {1, 0}), ORIENTATION_BOTH);
    // Started after the layouts are added, because applying a layout stops running actions. It has
    // no tag of its own, so it is found under INVALID_TAG below.
    engine::Action* other = node->runAction(engine::RotateBy::create(10, 90));
    node->Tween("b", 1, QUAD_OUT);
    engine::Action* first = node->getActionByTag(kvUILayoutable::TWEEN_TAG);
    node->Tween("a", 1, QUAD_OUT);
    EXPECT_NE(node->getActionByTag(kvUILayoutable::TWEEN_TAG), first);
    // The rotation and the second tween remain; the first tween was found by TWEEN_TAG and
    // replaced.
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(node->getActionByTag(engine::Action::INVALID_TAG), other);
}

// "a" exists for portrait alone and the screen is landscape, so the lookup fails and no action is
// started.
TEST_F(Layoutable, TweenToAMissingLayoutIsLoggedAndRunsNothing) {
    node->AddLayout(At("a", {0, 0}), ORIENTATION_V);
    node->Tween("a", 1, QUAD_OUT);
    EXPECT_TRUE(logs.contains("No layout for tween a"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Layoutable, TweenKeepsTheAxesTheLayoutKeeps) {
    node->setPosition(321, 0);
    node->AddLayout(Layout::create("up", {0.9f, 0.9f}, {0, 0}, NONE, NONE, Layout::POS_KEEP_X),
                    ORIENTATION_BOTH);
    // Moved by hand after the layout was filed: the tween must keep the x of the moment it starts,
    // 123, and not the earlier 321. Only y follows the layout, 0.9 x 500 = 450.
    node->setPosition(123, 0);
    node->Tween("up", 0.1f, QUAD_OUT);
    Frames(10);
    EXPECT_EQ(node->getPosition(), engine::Vec2(123, 450));
}

TEST_F(Layoutable, InterpolatedLayoutBlendsPositionScaleAndAlpha) {
    node->AddLayout(Layout::create("a", {0, 0}, {0, 0}, {0.1f, -1}, NONE, 0, 0), ORIENTATION_BOTH);
    node->AddLayout(Layout::create("b", {0.5f, 0.5f}, {0, 0}, {0.3f, -1}, NONE, 0, 200), ORIENTATION_BOTH);
    node->ApplyInterpolatedLayout(0.5f, "a", "b");
    EXPECT_NEAR(node->getPositionX(), 250, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 125, 1e-3f);
    EXPECT_NEAR(node->getScale(), 2, 1e-5f); // between 1 and 3
    EXPECT_EQ(node->getOpacity(), 100);

    // With one of the two names unknown the node keeps its last blended position.
    node->ApplyInterpolatedLayout(0.5f, "a", "missing");
    EXPECT_NEAR(node->getPositionX(), 250, 1e-3f);
}

class LayoutableStacking : public uitest::UIFixture {
  protected:
    engine::Node* Child(engine::Node* parent, float w, float h) {
        engine::Node* child = engine::Node::create();
        child->setContentSize({w, h});
        parent->addChild(child);
        return child;
    }
};

// The first value says which part of the block lies at the parent's origin, the second which edge
// of a child its y stands for. TOP/BOTTOM hangs the block from 0 down to -40, so the children's
// bottom edges are at -10, -25 and -40.
TEST_F(LayoutableStacking, VerticalBlockByPositionAndPivot) {
    struct Case {
        kvUIPosition block, pivot;
        float y0, y1, y2;
    };
    // Three children 10 high with spacing 5: the block is 40 high.
    const Case cases[] = {
        {MIDDLE, MIDDLE, 15, 0, -15}, {TOP, TOP, 0, -15, -30},   {BOTTOM, BOTTOM, 30, 15, 0},
        {TOP, BOTTOM, -10, -25, -40}, {MIDDLE, TOP, 20, 5, -10},
    };
    for (const Case& c : cases) {
        kvUILayoutableNode* stack = kvUILayoutableNode::create("stack");
        scene->addChild(stack);
        engine::Node* a = Child(stack, 10, 10);
        engine::Node* b = Child(stack, 10, 10);
        engine::Node* d = Child(stack, 10, 10);
        // An x other than zero shows that vertical alignment leaves the other axis alone.
        a->setPositionX(7);
        stack->AlignVertically(5, c.block, c.pivot);
        EXPECT_EQ(a->getPositionY(), c.y0) << c.block << "/" << c.pivot;
        EXPECT_EQ(b->getPositionY(), c.y1) << c.block << "/" << c.pivot;
        EXPECT_EQ(d->getPositionY(), c.y2) << c.block << "/" << c.pivot;
        EXPECT_EQ(a->getPositionX(), 7);
    }
}

TEST_F(LayoutableStacking, VerticalUsesScaledHeightsAndRoundsDown) {
    kvUILayoutableNode* stack = kvUILayoutableNode::create("stack");
    scene->addChild(stack);
    engine::Node* a = Child(stack, 10, 5);
    a->setScale(1.5f); // 7.5 high
    engine::Node* b = Child(stack, 10, 5);
    stack->AlignVertically(0, TOP, MIDDLE);
    EXPECT_EQ(a->getPositionY(), -4);  // floor(-3.75)
    // Only the final position is rounded: the running height stays 7.5, whereas carrying on from
    // the rounded -4 would end at -11.
    EXPECT_EQ(b->getPositionY(), -10); // -7.5 - 2.5
}

TEST_F(LayoutableStacking, HorizontalBlockIsCentredOnTheOrigin) {
    kvUILayoutableNode* row = kvUILayoutableNode::create("row");
    scene->addChild(row);
    engine::Node* a = Child(row, 10, 1);
    engine::Node* b = Child(row, 20, 1);
    b->setPositionY(9);
    // The first centre is -17.5 + 5 = -12.5 and the second -17.5 + 10 + 5 + 10 = 7.5. Unlike the
    // vertical case, the halves are kept.
    row->AlignHorizontally(5); // block 35 wide, from -17.5
    EXPECT_FLOAT_EQ(a->getPositionX(), -12.5f);
    EXPECT_FLOAT_EQ(b->getPositionX(), 7.5f);
    EXPECT_EQ(b->getPositionY(), 9);
}

} // namespace

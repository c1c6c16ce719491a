/*
 * Plays the actions and the animated sprite that kvNodeUtils builds on a node in a running scene,
 * and reads position, opacity, visibility or parent at chosen moments. A test that plays something
 * attaches it, calls Tick(0) for a first step that takes no time, and then calls Run, which
 * advances in 0.05 s frames. The times of successive Run calls add up, so each reading depends on
 * the calls before it. The sprite tests extend the same fixture with a cached one-second animation
 * called "walk".
 */
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "ActionsTestEnv.h"

#include "engine/render/Animation.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ActionMotion.h"

#include <vector>

namespace {

class kvNodeUtilsActions : public actionstest::ActionsFixture {
  protected:
    // Runs `seconds` of frames of dt after the first step.
    static void Run(float seconds, float dt = 0.05f) {
        // The 1e-4 margin absorbs the rounding of the summed t, so Run(0.5f) makes 10 ticks of
        // 0.05 s and not an eleventh.
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            Tick(dt);
        }
    }
};

TEST_F(kvNodeUtilsActions, LoopRunsTweenedHalvesWithPausesTheGivenNumberOfTimes) {
    engine::Node* node = AddNode();
    // A round is 1 s out, a 0.5 s pause, 1 s back and another 0.5 s pause, so two rounds take 6 s.
    // QUAD_IN squares the fraction of each move: half way through the first, 0.5 * 0.5 * 100 = 25.
    engine::Action* loop = kvNodeUtils::CreateLoopAction(
        engine::MoveTo::create(1, {100, 0}), engine::MoveTo::create(1, {0, 0}), 0.5f, 0.5f, QUAD_IN, 2);
    ASSERT_NE(loop, nullptr);
    node->runAction(loop);
    Tick(0);
    Run(0.5f);
    EXPECT_NEAR(node->getPositionX(), 25, 0.01); // eased half way
    Run(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    Run(0.5f); // pause
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    Run(1.5f); // back, then the second pause
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    // 3 s have passed, one whole round, and the action is still there for the second. The last Run
    // has 0.1 s to spare so that rounding can't leave it unfinished.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    Run(3.1f); // second round
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(kvNodeUtilsActions, ForeverLoopNeverEnds) {
    engine::Node* node = AddNode();
    // A count of -1 means no end. Without pauses a round takes 0.2 s, so 5 s cover about 25
    // rounds.
    node->runAction(kvNodeUtils::CreateLoopAction(
        engine::MoveTo::create(0.1f, {10, 0}), engine::MoveTo::create(0.1f, {0, 0}), 0, 0, SINE_IN_OUT, -1));
    Tick(0);
    Run(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(kvNodeUtilsActions, LoopWithABadTweenIsNull) {
    EXPECT_EQ(kvNodeUtils::CreateLoopAction(engine::MoveTo::create(1, {}), engine::MoveTo::create(1, {}), 0,
                                            0, static_cast<kvTweenType>(42), 1),
              nullptr);
}

TEST_F(kvNodeUtilsActions, BlinkFadesBetweenTheTwoOpacities) {
    engine::Node* node = AddNode();
    node->setOpacity(255);
    // Each fade lasts 0.5 s and each pause 0.25 s. The opacity is read at the ends of the fades,
    // where the easing no longer affects the value.
    node->runAction(kvNodeUtils::CreateBlinkAction(QUAD_OUT, 0.5f, 0.5f, 0.25f, 0.25f, 255, 55, 1));
    Tick(0);
    Run(0.5f);
    EXPECT_EQ(node->getOpacity(), 55);
    Run(0.25f);
    Run(0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(kvNodeUtilsActions, BlinkWithZeroDurationsSwitchesAtOnce) {
    engine::Node* node = AddNode();
    // With fades of no length, the first step already lands on the second opacity, 0, and each 0.5
    // s pause then ends in a switch to the other value.
    node->runAction(kvNodeUtils::CreateBlinkAction(QUAD_IN, 0, 0, 0.5f, 0.5f, 255, 0, -1));
    Tick(0);
    EXPECT_EQ(node->getOpacity(), 0);
    Run(0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
    Run(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(kvNodeUtilsActions, InstantBlinkHidesThenShows) {
    engine::Node* node = AddNode();
    node->runAction(kvNodeUtils::CreateInstantBlinkAction(0.3f, 0.2f));
    Tick(0);
    EXPECT_FALSE(node->isVisible());
    Run(0.3f);
    EXPECT_TRUE(node->isVisible());
    // Hidden again after 0.3 + 0.2 s: the blink repeats although no count was given.
    Run(0.2f);
    EXPECT_FALSE(node->isVisible());
}

class kvNodeUtilsAnimSprite : public kvNodeUtilsActions {
  protected:
    void SetUp() override {
        kvNodeUtilsActions::SetUp();
        engine::Texture2D* texture = engine::Texture2D::create(engine::Surface(8, 4, engine::Color4B()));
        // Pieces of 2 x 4 at x = 0, 2, 4 and 6 fill the 8 x 4 texture, so each frame has its own
        // rect.
        for (int i = 0; i < 4; ++i) {
            frames.push_back(
                engine::SpriteFrame::create(texture, engine::Rect(static_cast<float>(i) * 2, 0, 2, 4)));
        }
        // Four frames of 0.25 s: one second.
        engine::AnimationCache::getInstance().addAnimation(
            engine::Animation::createWithSpriteFrames(frames, 0.25f), "walk");
    }
    std::vector<engine::SpriteFrame*> frames;
};

TEST_F(kvNodeUtilsAnimSprite, LoopIgnoresTheDelayBefore) {
    // Asks for a 0.5 s delay and for removal, but looping overrides both: the sprite shows its
    // first frame before any tick and still has its parent after three passes.
    engine::Sprite* sprite = kvNodeUtils::CreateSpriteWithAnim("walk", 0.5f, 0, true, true);
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));
    Tick(0);
    Run(3);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(sprite->getParent(), scene);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
}

TEST_F(kvNodeUtilsAnimSprite, DelayBeforeHidesUntilItHasPassedThenRemoves) {
    engine::Sprite* sprite = kvNodeUtils::CreateSpriteWithAnim("walk", 0.5f, 0.25f, false, true);
    ASSERT_NE(sprite, nullptr);
    // Keeps the sprite alive once the action has taken it out of the scene, so that its parent can
    // still be read.
    engine::RefPtr<engine::Sprite> hold(sprite);
    scene->addChild(sprite);
    EXPECT_FALSE(sprite->isVisible());
    Tick(0);
    Run(0.45f);
    EXPECT_FALSE(sprite->isVisible());
    Run(0.1f);
    EXPECT_TRUE(sprite->isVisible());
    // 0.5 before + 1 of animation + 0.25 after, then the removal.
    Run(1.3f);
    EXPECT_EQ(sprite->getParent(), nullptr);
}

TEST_F(kvNodeUtilsAnimSprite, WithoutRemovalTheSpriteStays) {
    engine::Sprite* sprite = kvNodeUtils::CreateSpriteWithAnim("walk", 0, 0, false, false);
    scene->addChild(sprite);
    EXPECT_TRUE(sprite->isVisible());
    Tick(0);
    // Twice the length of the animation: the action has ended, while the sprite is still a child
    // of the scene.
    Run(2);
    EXPECT_EQ(sprite->getParent(), scene);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(kvNodeUtilsAnimSprite, MissingAnimationIsLoggedAndNull) {
    EXPECT_EQ(kvNodeUtils::CreateSpriteWithAnim("run", 0, 0, true, false), nullptr);
    EXPECT_TRUE(logs.contains("can't find anim run"));
}

} // namespace

/*
 * Checks that Animate shows the right sprite frame at the right time, and that AnimationCache
 * stores animations by name. The fixture builds a root node with one sprite, and tick() advances
 * the default Scheduler by hand, so time passes only as a test dictates. An action's first tick
 * just starts it at time 0, whatever its length; only later ticks add time. The scheduler and
 * action manager are shared defaults, so both are reset around each test.
 */
#include "engine/render/Animate.h"

#include "RenderAssets.h"
#include "RenderTestUtil.h"
#include "engine/core/Log.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class AnimationTest : public test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Scheduler::getDefault()->reset();
        ActionManager::getDefault()->reset();
        // Frame i covers the single texel at x = i of the 3x1 texture, so the three frames differ
        // only in their rectangle.
        for (int i = 0; i < 3; ++i)
            _frames.emplace_back(SpriteFrame::create(_texture.get(), Rect(float(i), 0, 1, 1)));
        _root = Node::create();
        _sprite = Sprite::createWithSpriteFrame(_frames[0].get());
        _root->addChild(_sprite);
        // No scene runs here, so the tree is entered by hand; TearDown() matches it with onExit()
        // and cleanup().
        _root->onEnter();
    }
    void TearDown() override {
        _root->onExit();
        _root->cleanup();
        ActionManager::getDefault()->reset();
        Scheduler::getDefault()->reset();
        RenderFixture::TearDown();
    }

    // Three frames of 1, 2 and 1 units at 0.1 s a unit: 0.4 s, changes at 0.1 and 0.3 s.
    Animation* threeFrames() {
        Animation* a = Animation::create();
        a->addSpriteFrame(_frames[0].get(), 1);
        a->addSpriteFrame(_frames[1].get(), 2);
        a->addSpriteFrame(_frames[2].get(), 1);
        a->setDelayPerUnit(0.1f);
        return a;
    }

    static void tick(float dt) { Scheduler::getDefault()->update(dt); }

    RefPtr<Texture2D> _texture = test::makeTexture(3, 1);
    std::vector<RefPtr<SpriteFrame>> _frames;
    RefPtr<Node> _root;
    // A raw pointer: the sprite relies on its parent `_root` to stay alive.
    Sprite* _sprite = nullptr;
};

TEST_F(AnimationTest, DurationAndFrameList) {
    Animation* a = threeFrames();
    EXPECT_EQ(a->getFrameCount(), 3u);
    EXPECT_FLOAT_EQ(a->getTotalDelayUnits(), 4);
    EXPECT_FLOAT_EQ(a->getDuration(), 0.4f);
    EXPECT_EQ(a->getFrame(1)->getSpriteFrame(), _frames[1].get());
    // An index past the end gives null rather than failing.
    EXPECT_EQ(a->getFrame(3), nullptr);
}

TEST_F(AnimationTest, AnimateShowsEachFrameForItsUnits) {
    // Starting from the last frame makes the switch to frame 0 on the first tick visible.
    _sprite->setSpriteFrame(_frames[2].get());
    RefPtr<Animate> animate(Animate::create(threeFrames()));
    _sprite->runAction(animate.get());
    struct Step {
        float dt;
        int index;
    };
    // The first step shows t = 0; later ones add time.
    const Step steps[] = {{0.05f, 0}, {0.05f, 0}, {0.06f, 1}, {0.1f, 1}, {0.1f, 2}, {0.1f, 2}};
    // The elapsed time after each tick is 0, 0.05, 0.11, 0.21, 0.31 and 0.41 s. With changes at
    // 0.1 and 0.3 s that gives frames 0, 0, 1, 1, 2, 2, and the last tick passes the 0.4 s end.
    float time = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        tick(steps[i].dt);
        if (i > 0) time += steps[i].dt;
        EXPECT_EQ(animate->getCurrentFrameIndex(), steps[i].index) << "after " << time << " s";
        EXPECT_TRUE(_sprite->isFrameDisplayed(_frames[size_t(steps[i].index)].get()))
            << "after " << time << " s";
    }
    // The finished action has been removed, while the sprite keeps showing the last frame.
    EXPECT_EQ(_sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationTest, LoopsAndRestoreOriginalFrame) {
    Animation* a = threeFrames();
    a->setLoops(2);
    a->setRestoreOriginalFrame(true);
    _sprite->setSpriteFrame(_frames[1].get());
    RefPtr<Animate> animate(Animate::create(a));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    _sprite->runAction(animate.get());
    // Uses up the starting tick, so the following ones count in full.
    tick(0);
    tick(0.45f); // 0.05 s into the second pass
    EXPECT_EQ(animate->getCurrentFrameIndex(), 0);
    // 0.65 s in all is 0.25 s into the second pass, between the changes at 0.1 and 0.3 s, hence
    // frame 1.
    tick(0.2f);
    EXPECT_EQ(animate->getCurrentFrameIndex(), 1);
    _sprite->stopAllActions();
    EXPECT_TRUE(_sprite->isFrameDisplayed(_frames[1].get()));
}

TEST_F(AnimationTest, RepeatForeverExposesTheAnimateAndItsIndex) {
    RefPtr<Animate> animate(Animate::create(threeFrames()));
    Action* forever = _sprite->runAction(RepeatForever::create(animate.get()));
    forever->setTag(7);
    tick(0);
    // Five ticks make 0.5 s, which is past one 0.4 s pass and right at the change from frame 0 to
    // 1 in the next. Rounding may decide either way, so the test compares the index with the
    // displayed frame instead of a fixed number.
    for (int i = 0; i < 5; ++i)
        tick(0.1f);
    auto* repeat = dynamic_cast<RepeatForever*>(_sprite->getActionByTag(7));
    ASSERT_NE(repeat, nullptr);
    auto* inner = dynamic_cast<Animate*>(repeat->getInnerAction());
    ASSERT_NE(inner, nullptr);
    EXPECT_GE(inner->getCurrentFrameIndex(), 0);
    EXPECT_TRUE(_sprite->isFrameDisplayed(_frames[size_t(inner->getCurrentFrameIndex())].get()));
}

TEST_F(AnimationTest, EmptyAnimationsAndWrongTargetsAreHarmless) {
    RefPtr<Animate> empty(Animate::create(Animation::create()));
    ASSERT_TRUE(empty);
    // -1 means that no frame has been shown; running the empty animation leaves the sprite's own
    // frame in place.
    EXPECT_EQ(empty->getCurrentFrameIndex(), -1);
    _sprite->runAction(empty.get());
    tick(0.1f);
    EXPECT_TRUE(_sprite->isFrameDisplayed(_frames[0].get()));
    EXPECT_EQ(Animate::create(nullptr), nullptr);

    LogCapture logs;
    Node* plain = Node::create();
    _root->addChild(plain);
    // A plain Node has no frame to set, so the action is expected to log a message and carry on
    // without one.
    plain->runAction(Animate::create(threeFrames()));
    tick(0.1f);
    tick(0.5f);
    EXPECT_TRUE(logs.contains("not a sprite"));
}

TEST_F(AnimationTest, CacheByName) {
    AnimationCache& cache = AnimationCache::getInstance();
    Animation* a = threeFrames();
    cache.addAnimation(a, "ins");
    EXPECT_EQ(cache.getAnimation("ins"), a);
    EXPECT_EQ(cache.getAnimation("del"), nullptr);
    cache.addAnimation(Animation::create(), "ins");
    EXPECT_EQ(cache.getAnimation("ins")->getFrameCount(), 0u) << "a later animation replaces";
    // The cache outlives the test, so this also keeps "ins" from being found by later ones.
    cache.removeAnimation("ins");
    EXPECT_EQ(cache.getAnimation("ins"), nullptr);
}

} // namespace
} // namespace engine

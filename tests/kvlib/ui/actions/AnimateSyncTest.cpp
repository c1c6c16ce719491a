/*
 * Runs kvAnimateSync on a target sprite and checks that it follows the frame index of an animation
 * playing on another sprite, while showing frames from its own animation. AddSource starts a
 * tagged, endless animation, AddTarget gives a bare sprite, and the sync action connects them
 * through the source sprite and the tag. Both animations come from MakeAnimation at 0.1 s a frame,
 * so a Tick(0.1f) moves the source on by one frame.
 */
#include "kvlib/ui/actions/kvAnimateSync.h"

#include "ActionsTestEnv.h"

#include "engine/render/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ActionComposite.h"

#include <vector>

namespace {

// Links the two sides: AddSource puts it on the repeating action, and kvAnimateSync::create is
// given it to find that action on the source.
constexpr int SOURCE_TAG = 7;

class kvAnimateSyncTest : public actionstest::ActionsFixture {
  protected:
    // An animation of `count` distinct frames, 0.1 s each.
    static engine::Animation* MakeAnimation(size_t count, std::vector<engine::SpriteFrame*>& frames) {
        // 16 points wide with frames 2 wide, so up to 8 frames fit. Each has its own rect, which
        // lets isFrameDisplayed tell them apart.
        engine::Texture2D* texture = engine::Texture2D::create(engine::Surface(16, 4, engine::Color4B()));
        for (size_t i = 0; i < count; ++i) {
            frames.push_back(
                engine::SpriteFrame::create(texture, engine::Rect(static_cast<float>(i) * 2, 0, 2, 4)));
        }
        return engine::Animation::createWithSpriteFrames(frames, 0.1f);
    }

    // The source sprite, running its animation forever under SOURCE_TAG.
    engine::Sprite* AddSource(size_t frames) {
        std::vector<engine::SpriteFrame*> sourceFrames;
        engine::Animation* animation = MakeAnimation(frames, sourceFrames);
        engine::Sprite* source = engine::Sprite::createWithSpriteFrame(sourceFrames[0]);
        scene->addChild(source);
        engine::Action* forever = engine::RepeatForever::create(engine::Animate::create(animation));
        // The tag goes on the outer RepeatForever, not on the Animate inside, so whoever looks it
        // up has to unwrap it with getInnerAction to reach the frame index.
        forever->setTag(SOURCE_TAG);
        source->runAction(forever);
        return source;
    }

    engine::Sprite* AddTarget() {
        // Created without a frame, so getSpriteFrame stays null until the sync action sets one.
        engine::Sprite* target = engine::Sprite::create();
        scene->addChild(target);
        return target;
    }
};

TEST_F(kvAnimateSyncTest, TargetShowsTheFrameOfTheSourcesIndex) {
    engine::Sprite* source = AddSource(4);
    std::vector<engine::SpriteFrame*> own;
    engine::Animation* animation = MakeAnimation(4, own);
    engine::Sprite* target = AddTarget();
    target->runAction(kvAnimateSync::create(source, SOURCE_TAG, animation));
    // Starting the action hides the target at once, before any tick; it appears when there is a
    // source frame to follow.
    EXPECT_FALSE(target->isVisible());
    Tick(0);
    // 12 ticks over 4 frames make three passes, so the wrap from the last index back to 0 is
    // followed too.
    for (int frame = 0; frame < 12; ++frame) {
        Tick(0.1f);
        auto* forever = dynamic_cast<engine::RepeatForever*>(source->getActionByTag(SOURCE_TAG));
        ASSERT_NE(forever, nullptr);
        int index = static_cast<engine::Animate*>(forever->getInnerAction())->getCurrentFrameIndex();
        // Must hold before the cast to size_t below, where a negative index would turn into a huge
        // one.
        ASSERT_GE(index, 0);
        EXPECT_TRUE(target->isVisible());
        EXPECT_TRUE(target->isFrameDisplayed(own[static_cast<size_t>(index)])) << "frame " << frame;
    }
    // Never done by itself.
    EXPECT_EQ(target->getNumberOfRunningActions(), 1u);
}

TEST_F(kvAnimateSyncTest, ShorterOwnAnimationLogsAndSkipsIndicesItLacks) {
    engine::Sprite* source = AddSource(4);
    std::vector<engine::SpriteFrame*> own;
    // The source runs through indices 0 to 3 but this animation has only 0 and 1, so 2 and 3 have
    // no frame to show.
    engine::Animation* animation = MakeAnimation(2, own);
    engine::Sprite* target = AddTarget();
    target->runAction(kvAnimateSync::create(source, SOURCE_TAG, animation));
    Tick(0);
    for (int frame = 0; frame < 8; ++frame) {
        Tick(0.1f);
        // Whatever the source shows, the target only ever shows one of its own frames.
        EXPECT_TRUE(target->getSpriteFrame() == nullptr || target->isFrameDisplayed(own[0]) ||
                    target->isFrameDisplayed(own[1]));
    }
    EXPECT_TRUE(logs.contains("invalid number of frames between anims"));
}

TEST_F(kvAnimateSyncTest, WithoutTheSourceActionNothingChanges) {
    engine::Sprite* source = engine::Sprite::create();
    scene->addChild(source);
    std::vector<engine::SpriteFrame*> own;
    engine::Animation* animation = MakeAnimation(2, own);
    engine::Sprite* target = AddTarget();
    target->runAction(kvAnimateSync::create(source, SOURCE_TAG, animation));
    Tick(0);
    Tick(0.1f);
    // The source has no action under the tag, so there is no index to follow: the target stays
    // hidden and without a frame.
    EXPECT_FALSE(target->isVisible());
    EXPECT_EQ(target->getSpriteFrame(), nullptr);
}

TEST_F(kvAnimateSyncTest, NeedsASourceAndAnAnimation) {
    std::vector<engine::SpriteFrame*> own;
    EXPECT_EQ(kvAnimateSync::create(nullptr, SOURCE_TAG, MakeAnimation(1, own)), nullptr);
    EXPECT_EQ(kvAnimateSync::create(engine::Sprite::create(), SOURCE_TAG, nullptr), nullptr);
}

} // namespace

/*
 * Checks how an animation is built from numbered sprite frames and registered in the animation
 * cache. Tests put frames into the sprite frame cache under formatted names, load a content item,
 * and read the result back from the animation cache. Both caches are shared singletons, so they
 * are emptied after each test. Frames are compared by pointer, which shows both the selection and
 * the order.
 */
#include "kvlib/core/kvContentAnimation.h"
#include "kvlib/core/kvGame.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AnimationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        uint8_t white[4] = {255, 255, 255, 255};
        texture = engine::Texture2D::createWithRGBA(white, 1, 1);
    }
    // The caches give up their frames and animations first; draining the pool then releases the
    // autoreleased objects, as no frame loop does it here.
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::AnimationCache::getInstance().purge();
        engine::AutoreleasePool::getInstance().drain();
    }
    // The format takes one integer, so fx/fx_%04d.png with index 2 gives fx/fx_0002.png. The
    // buffer holds 63 characters and longer names would be cut.
    void AddFrames(const std::string& format, const std::vector<int>& indices) {
        for (int index : indices) {
            char name[64];
            std::snprintf(name, sizeof name, format.c_str(), index);
            engine::SpriteFrameCache::getInstance().addSpriteFrame(engine::SpriteFrame::create(texture, {0, 0, 1, 1}),
                                                                   name);
        }
    }
    // Frame numbers of the registered animation, read back from the frame objects.
    std::vector<engine::SpriteFrame*> Frames(const std::string& name) {
        std::vector<engine::SpriteFrame*> frames;
        engine::Animation* animation = engine::AnimationCache::getInstance().getAnimation(name);
        if (animation)
            for (const auto& frame : animation->getFrames()) frames.push_back(frame->getSpriteFrame());
        return frames;
    }
    engine::SpriteFrame* Frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    }

    engine::Texture2D* texture = nullptr;
    engine::LogCapture logs;
};

TEST_F(AnimationFixture, ConsecutiveFlatFramesAtTheGivenRate) {
    AddFrames("ins_%04d.png", {0, 1, 2, 3, 4, 5});
    kvContentAnimation item("ins", 0.1f, true, false, true);
    item.Load();
    EXPECT_TRUE(item.IsLoaded());
    EXPECT_EQ(Frames("ins").size(), 6u);
    // A rate of 0.1 on a base of 60 frames per second means 6 frames per second, hence 1/6 second
    // per frame.
    EXPECT_FLOAT_EQ(engine::AnimationCache::getInstance().getAnimation("ins")->getDelayPerUnit(), 1 / 6.0f);
}

// Numbers may advance in steps of two. Ping-pong appends the inner frames in reverse without
// repeating either end, so 0, 2, 4 becomes 0, 2, 4, 2 and loops smoothly. The frames lie in a
// folder named after the animation.
TEST_F(AnimationFixture, EvenNumberingAndPingPong) {
    AddFrames("fx/fx_%04d.png", {0, 2, 4});
    kvContentAnimation item("fx", 1.0f, false, true, false);
    item.Load();
    EXPECT_EQ(Frames("fx"), (std::vector<engine::SpriteFrame*>{Frame("fx/fx_0000.png"), Frame("fx/fx_0002.png"),
                                                               Frame("fx/fx_0004.png"), Frame("fx/fx_0002.png")}));
    EXPECT_FLOAT_EQ(engine::AnimationCache::getInstance().getAnimation("fx")->getDelayPerUnit(), 2 / 60.0f);
    item.Unload();
    EXPECT_EQ(engine::AnimationCache::getInstance().getAnimation("fx"), nullptr);
}

// Three digits and a step of four must both be recognized. Stopping after frame 0 would leave one
// frame and trigger the warning checked below.
TEST_F(AnimationFixture, ThreeDigitNumbersAndStepOfFour) {
    AddFrames("sub_%03d.png", {0, 4, 8});
    kvContentAnimation item("sub", 1.0f, true, false, true);
    item.Load();
    EXPECT_EQ(Frames("sub").size(), 3u);
    EXPECT_FALSE(logs.contains("only one frame? invalid"));
}

// Too few frames is a logged problem, not a failed load. The animation is registered even when
// empty, and under the last part of its path: path/none is found as none.
TEST_F(AnimationFixture, SingleAndMissingFramesAreLoggedButRegistered) {
    AddFrames("one_%04d.png", {0});
    kvContentAnimation single("one", 1.0f, true, false, true);
    single.Load();
    EXPECT_EQ(Frames("one").size(), 1u);
    EXPECT_TRUE(logs.contains("only one frame? invalid"));

    kvContentAnimation none("path/none", 1.0f, true, false, true);
    none.Load();
    EXPECT_TRUE(logs.contains("no frames for this anim"));
    EXPECT_NE(engine::AnimationCache::getInstance().getAnimation("none"), nullptr);
    EXPECT_TRUE(Frames("none").empty());

    logs.clear();
    // The flag suppresses the single-frame warning. It is static, so it is put back right after
    // the load to keep other tests unaffected.
    kvGame::_googleplay_instant = true;
    single.Load();
    kvGame::_googleplay_instant = false;
    EXPECT_FALSE(logs.contains("only one frame? invalid"));
}

// Two frames have no inner frame to walk back through, so the sequence stays at two.
TEST_F(AnimationFixture, PingPongOfTwoFramesAddsNothing) {
    AddFrames("two_%04d.png", {0, 1});
    kvContentAnimation item("two", 1.0f, true, true, true);
    item.Load();
    EXPECT_EQ(Frames("two").size(), 2u);
}

} // namespace

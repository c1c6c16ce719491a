/*
 * Checks that a row of dots mirrors the page of a stepped swipe panel. Setup builds the dots from
 * the panel's step count, and a later tick picks the sprite frames and records the step shown. The
 * tests therefore tick after Setup or a page change before they look at the dots. The panel is not
 * owned by the dots and may be destroyed first.
 */
#include "kvlib/ui/kvSwipeDotsNode.h"
#include "kvlib/ui/kvSwipeStepped.h"
#include "kvlib/ui/kvSwipes.h"

#include "UITestEnv.h"
#include "UITestFrames.h"

#include "engine/render/Sprite.h"

#include <memory>

namespace {

class SwipeDots : public uitest::UIFixture {
  protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Both frames must be registered before create looks them up by name, as it returns null
        // when one is missing.
        on = uitest::AddFrame("dot_on.png", 10, 10);
        off = uitest::AddFrame("dot_off.png", 10, 10);
        dots = kvSwipeDotsNode::create("dot_on.png", "dot_off.png");
        ASSERT_NE(dots, nullptr);
        scene->addChild(dots);
        pageNode = engine::Node::create();
        scene->addChild(pageNode);
    }
    engine::SpriteFrame* FrameOf(int child) const {
        return static_cast<engine::Sprite*>(dots->getChildren()[static_cast<size_t>(child)])
            ->getSpriteFrame();
    }

    kvSwipes swipes;
    engine::SpriteFrame* on = nullptr;
    engine::SpriteFrame* off = nullptr;
    kvSwipeDotsNode* dots = nullptr;
    engine::Node* pageNode = nullptr;
};

TEST_F(SwipeDots, OneDotPerPageSpacedByEightTenthsOfADot) {
    kvSwipeStepped pages;
    pages.Init({0, 0, 10, 10}, pageNode, 3, 0, 80, 0, SWIPE_HORIZONTAL, 0);
    dots->Setup(&pages);
    ASSERT_EQ(dots->getChildrenCount(), 3u);
    // Block 10 + 8 + 10 + 8 + 10 = 46 wide, centred.
    EXPECT_FLOAT_EQ(dots->getChildren()[0]->getPositionX(), -18);
    // The block runs from -23 to 23, so the first centre is -23 + 5 = -18, and the following ones
    // are 18 apart: 0 and 18.
    EXPECT_FLOAT_EQ(dots->getChildren()[2]->getPositionX(), 18);

    // No panel and a panel without pages differ: the first leaves one dot, the second none.
    dots->Setup(nullptr);
    EXPECT_EQ(dots->getChildrenCount(), 1u);
    kvSwipeStepped empty;
    empty.Init({0, 0, 10, 10}, pageNode, 0, 0, 80, 0, SWIPE_HORIZONTAL, 0);
    dots->Setup(&empty);
    EXPECT_EQ(dots->getChildrenCount(), 0u);
    EXPECT_EQ(kvSwipeDotsNode::create("dot_on.png", "missing.png"), nullptr);
}

TEST_F(SwipeDots, CurrentPageIsCountedFromTheEnd) {
    struct Case {
        float stepSize;
        int step; // as given to the panel
        int lit;  // the dot drawn as current
    };
    // Dot steps - 1 - s is lit, s being the panel's step counted back for reversed panels, which
    // is the step the caller gave in both cases.
    for (Case c : {Case{80, 0, 3}, Case{80, 2, 1}, Case{-80, 0, 3}, Case{-80, 3, 0}}) {
        kvSwipeStepped pages;
        // With 4 steps, a given step of 2 lights dot 4 - 1 - 2 = 1. For size -80 and step 3 the
        // panel itself stands at step 0, which counts back to 3 and lights dot 0.
        pages.Init({0, 0, 10, 10}, pageNode, 4, 0, c.stepSize, c.step, SWIPE_HORIZONTAL, 0);
        dots->Setup(&pages);
        Tick(0.016f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FrameOf(i), i == c.lit ? on : off) << c.stepSize << " " << c.step << " " << i;
    }
}

TEST_F(SwipeDots, FollowsPageChangesAndSurvivesThePanel) {
    auto pages = std::make_unique<kvSwipeStepped>();
    pages->Init({0, 0, 10, 10}, pageNode, 3, 0, 80, 0, SWIPE_HORIZONTAL, 0);
    dots->Setup(pages.get());
    Tick(0.016f);
    EXPECT_EQ(dots->GetLastShownStep(), 0);
    pages->SetCurrentStep(1);
    Tick(0.016f);
    EXPECT_EQ(dots->GetLastShownStep(), 1);
    EXPECT_EQ(FrameOf(1), on);
    // The dots still refer to this panel when it goes away. They have to notice that and keep the
    // last step they showed.
    pages.reset();
    Tick(0.016f); // the dots must not reach the destroyed panel
    EXPECT_EQ(dots->GetLastShownStep(), 1);
}

TEST_F(SwipeDots, UpdatesOnlyWhileOnStage) {
    kvSwipeStepped pages;
    pages.Init({0, 0, 10, 10}, pageNode, 2, 0, 80, 0, SWIPE_HORIZONTAL, 0);
    dots->Setup(&pages);
    // Holds a reference while the dots have no parent, so that they survive to be added again.
    engine::RefPtr<kvSwipeDotsNode> keep(dots);
    dots->removeFromParent();
    Tick(0.016f);
    // -1 means that no step has been shown yet: the tick went by without reaching the detached
    // node.
    EXPECT_EQ(dots->GetLastShownStep(), -1);
    scene->addChild(dots);
    Tick(0.016f);
    EXPECT_EQ(dots->GetLastShownStep(), 0);
}

} // namespace

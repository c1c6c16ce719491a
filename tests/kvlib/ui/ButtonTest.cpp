/*
 * Tests the pressed look of kvUILayoutableMenuItemSprite and how it finds its images by name. A
 * touch merely records that the item is pressed; the next Tick compares this with what is shown,
 * changes the look and runs the onSelected or onUnselected callbacks. Tests therefore call
 * selected or unselected, tick once, and then check the images or the recorded calls. The
 * remaining tests cover the move and opacity modes, which change a node or the normal image for
 * the pressed look.
 */
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include "UITestEnv.h"
#include "UITestFrames.h"

#include "engine/render/Sprite.h"

#include <string>
#include <vector>

namespace {

class Button : public uitest::UIFixture {
  protected:
    // The frames must be registered before the item is created, as creation looks them up by name.
    // "btn" has a pressed frame, while "solo.png" has none.
    void SetUp() override {
        UIFixture::SetUp();
        uitest::AddFrame("btn.png", 20, 30);
        uitest::AddFrame("btn_down.png", 20, 30);
        uitest::AddFrame("solo.png", 8, 8);
        item = kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(
            "btn", [this](engine::MenuItem*) { ++activations; });
        ASSERT_NE(item, nullptr);
        item->onSelected.push_back([this] { calls.push_back("on"); });
        item->onUnselected.push_back([this] { calls.push_back("off"); });
        scene->addChild(item);
    }

    kvUILayoutableMenuItemSprite* item = nullptr;
    int activations = 0;
    std::vector<std::string> calls;
};

// Right after selected the item is pressed but still shows its normal image; the change and its
// callback come with the tick.
TEST_F(Button, PressedLookFollowsTheTouchOneFrameLater) {
    item->selected();
    EXPECT_TRUE(item->IsPressed());
    EXPECT_FALSE(item->isShowingSelectedImage());
    Tick(0.016f);
    EXPECT_TRUE(item->IsShownSelected());
    EXPECT_TRUE(item->isShowingSelectedImage());
    item->unselected();
    Tick(0.016f);
    EXPECT_FALSE(item->isShowingSelectedImage());
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "off"}));
}

// Both touches fall between two ticks, so the tick finds no difference: no flash of the pressed
// image and no callbacks.
TEST_F(Button, PressWithinOneFrameShowsNothing) {
    item->selected();
    item->unselected();
    Tick(0.016f);
    EXPECT_FALSE(item->IsShownSelected());
    EXPECT_TRUE(calls.empty());
}

// While forced, the item stays selected whatever the touches do. The callbacks follow the shown
// state, so the press and release in between add nothing and the list holds one "on" and one
// "off".
TEST_F(Button, ForcedSelectionHoldsWhateverTheTouches) {
    item->SetForceSelected(true);
    Tick(0.016f);
    item->selected();
    item->unselected();
    Tick(0.016f);
    EXPECT_TRUE(item->IsShownSelected());
    item->SetForceSelected(false);
    Tick(0.016f);
    EXPECT_FALSE(item->IsShownSelected());
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "off"}));
}

// The special node is found by its tag and shifted by a fraction of the item's size. The item is
// 30 high, so the default shift is 30 * 0.074 = 2.22 down, from 10 to 7.78. Releasing puts it back
// exactly where it was, so repeated presses do not make it drift.
TEST_F(Button, MoveModeSinksTheSpecialNodeWhilePressed) {
    engine::Node* icon = engine::Node::create();
    icon->setPosition(4, 10);
    item->addChild(icon, 1, kvMenuItemSprite::SPECIAL_NODE_TAG);
    item->SetMoveMode();
    EXPECT_EQ(item->GetSpecialNode(), icon);
    item->selected();
    Tick(0.016f);
    EXPECT_FLOAT_EQ(icon->getPositionY(), 10 - 30 * 0.074f);
    EXPECT_FLOAT_EQ(icon->getPositionX(), 4);
    item->unselected();
    Tick(0.016f);
    EXPECT_EQ(icon->getPosition(), engine::Vec2(4, 10));

    // The offset can be set for both axes: 0.5 of width 20 and 0.1 of height 30 move the node from
    // (4, 10) to (14, 13). ApplyMoveMode does this at once, without a press or a tick.
    item->SetMode(kvMenuItemSprite::MODE_MOVE, {0.5f, 0.1f}, icon);
    item->ApplyMoveMode();
    EXPECT_EQ(icon->getPosition(), engine::Vec2(14, 13));
}

// With no tagged child there is nothing to move. This is logged, and the item still reaches its
// selected state.
TEST_F(Button, MoveModeWithoutSpecialNodeIsLoggedAndHarmless) {
    item->SetMoveMode();
    EXPECT_TRUE(logs.contains("special node required when using MOVE"));
    item->selected();
    Tick(0.016f);
    EXPECT_TRUE(item->IsShownSelected());
}

// The first number is the opacity when released, the second when pressed. Both are written to the
// normal image.
TEST_F(Button, OpacityModeChangesTheNormalImage) {
    item->SetMode(kvMenuItemSprite::MODE_OPACITY, 250, 120);
    item->selected();
    Tick(0.016f);
    EXPECT_EQ(item->getNormalImage()->getOpacity(), 120);
    item->unselected();
    Tick(0.016f);
    EXPECT_EQ(item->getNormalImage()->getOpacity(), 250);
}

// The first added callback drops the scene's hold on the item in the middle of the notification.
// The callback after it must still run, so the item and its callback list have to last until the
// loop ends. The item pointer must not be used after the tick.
TEST_F(Button, CallbackThatRemovesTheButtonIsSafe) {
    item->onSelected.push_back([this] { item->removeFromParent(); });
    item->onSelected.push_back([this] { calls.push_back("after"); });
    item->selected();
    Tick(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "after"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A bare name is completed to "btn.png", with "btn_down.png" as the pressed image. A name that
// already ends in .png is used as it is. A name that matches an animation gives a sprite on its
// first frame with one action running. An unknown name gives null, and creating an item from it
// fails in the same way.
TEST_F(Button, ImagesFollowTheNameRule) {
    engine::Node* normal = nullptr;
    engine::Node* selected = nullptr;
    kvUILayoutableMenuItemSprite::createSpritesFromSpriteFrameOrAnim("btn", normal, selected);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(selected, nullptr);
    auto* normalSprite = static_cast<engine::Sprite*>(normal);
    EXPECT_EQ(normalSprite->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("btn.png"));

    // The same two pointers are passed again on purpose: selected still holds the earlier sprite,
    // so the null below shows that the call overwrites it.
    kvUILayoutableMenuItemSprite::createSpritesFromSpriteFrameOrAnim("solo.png", normal, selected);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(normal->getContentSize(), engine::Size(8, 8));

    engine::Animation* blink = uitest::AddAnimation("blink", 3, 6, 6);
    kvUILayoutableMenuItemSprite::createSpritesFromSpriteFrameOrAnim("blink", normal, selected);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(static_cast<engine::Sprite*>(normal)->getSpriteFrame(), blink->getFrame(0)->getSpriteFrame());
    EXPECT_EQ(normal->getNumberOfRunningActions(), 1u);

    kvUILayoutableMenuItemSprite::createSpritesFromSpriteFrameOrAnim("missing", normal, selected);
    EXPECT_EQ(normal, nullptr);
    EXPECT_EQ(kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim("missing", nullptr), nullptr);
}

// The new name has no pressed frame, so the old pressed image must be dropped and not kept beside
// the new normal one. The item's size follows the new image, from 20 by 30 to 8 by 8.
TEST_F(Button, UpdateSpritesReplacesBothImages) {
    item->UpdateSprites("solo.png");
    EXPECT_EQ(item->getContentSize(), engine::Size(8, 8));
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->touchMargin, 1);
}

} // namespace

/*
 * Checks a menu item that shows one of two child sprites, through parents, sizes and visibility
 * flags and without drawing. Tests hold the item in a RefPtr and mostly use the sprites through
 * plain pointers, relying on the item, as their parent, to keep them alive. Selection and look are
 * separate: selected() changes both, while the two show calls change only the look.
 */
#include "engine/render/MenuItemSprite.h"

#include "RenderTestUtil.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class MenuItemSpriteTest : public ::testing::Test {
  protected:
    RefPtr<Texture2D> _normalTexture = test::makeSolidTexture(6, 4, {255, 0, 0, 255});
    RefPtr<Texture2D> _downTexture = test::makeSolidTexture(6, 4, {0, 0, 255, 255});
};

TEST_F(MenuItemSpriteTest, ImagesAreChildrenAndSizeIsTheNormalImages) {
    Sprite* normal = Sprite::createWithTexture(_normalTexture.get());
    Sprite* down = Sprite::createWithTexture(_downTexture.get());
    RefPtr<MenuItemSprite> item(MenuItemSprite::create(normal, down));
    EXPECT_EQ(item->getContentSize(), Size(6, 4));
    EXPECT_EQ(normal->getParent(), item.get());
    EXPECT_EQ(down->getParent(), item.get());
    // Anchor and position at zero put the image's corner on the item's origin, so it fills the
    // item's 6 x 4 box.
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(normal->getPosition(), Vec2(0, 0));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(down->isVisible());
}

TEST_F(MenuItemSpriteTest, SelectingShowsTheSelectedLookAndTheExplicitLookCanDiffer) {
    Sprite* normal = Sprite::createWithTexture(_normalTexture.get());
    Sprite* down = Sprite::createWithTexture(_downTexture.get());
    RefPtr<MenuItemSprite> item(MenuItemSprite::create(normal, down));
    item->selected();
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(down->isVisible());
    item->showNormalImage();
    EXPECT_TRUE(item->isSelected()) << "the look alone changes";
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(down->isVisible());
    // The opposite mismatch: an item that is not selected but shows the selected look.
    item->unselected();
    item->showSelectedImage();
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(down->isVisible());
}

TEST_F(MenuItemSpriteTest, WithoutASelectedImageTheNormalOneStays) {
    Sprite* normal = Sprite::createWithTexture(_normalTexture.get());
    RefPtr<MenuItemSprite> item(MenuItemSprite::create(normal));
    // There is nothing to switch to, and hiding the normal image would leave the item blank.
    item->selected();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(MenuItemSprite::create(nullptr), nullptr);
}

TEST_F(MenuItemSpriteTest, ReplacingAnImageRemovesTheOldChild) {
    // Held by a RefPtr because the item lets go of this sprite when it is replaced, and its parent
    // is read after that.
    RefPtr<Sprite> first(Sprite::createWithTexture(_normalTexture.get()));
    RefPtr<MenuItemSprite> item(MenuItemSprite::create(first.get()));
    Sprite* second = Sprite::createWithTexture(test::makeSolidTexture(3, 3, {0, 255, 0, 255}).get());
    item->setNormalImage(second);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(3, 3));
    EXPECT_EQ(item->getChildrenCount(), 1u);
}

TEST_F(MenuItemSpriteTest, ActivateCallsBackWithTheItem) {
    // The callback runs inside activate(), so this local can be captured by reference and read
    // straight after the call.
    MenuItem* seen = nullptr;
    RefPtr<MenuItemSprite> item(MenuItemSprite::create(Sprite::createWithTexture(_normalTexture.get()),
                                                       nullptr, [&](MenuItem* i) { seen = i; }));
    item->activate();
    EXPECT_EQ(seen, item.get());
}

} // namespace
} // namespace engine

/*
 * Checks that the layoutable sprite, nine-slice, label and menu can be created and take a layout.
 * A layout added before the node has a parent is only stored, and entering the scene applies it.
 * The sprite and label factories return null when their frame, file or font is missing, so the
 * result needs a test before use.
 */
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableScale9Sprite.h"
#include "kvlib/ui/kvUILayoutableSprite.h"

#include "PopupTestEnv.h"

namespace {

using Layout = kvUILayout;

class LayoutableKinds : public uitest::PopupFixture {};

TEST_F(LayoutableKinds, SpritesFromFramesTexturesAndFiles) {
    engine::SpriteFrame* frame = uitest::AddFrame("icon.png", 12, 6);
    kvUILayoutableSprite* byName = kvUILayoutableSprite::createWithSpriteFrameName("icon.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getSpriteFrame(), frame);
    EXPECT_EQ(byName->GetNode(), byName);
    EXPECT_EQ(kvUILayoutableSprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(kvUILayoutableSprite::create("nope.png"), nullptr);
    // A file or a texture is shown whole; the frame's texture gives 12 x 6 because the frame fills
    // it.
    kvUILayoutableSprite* page = kvUILayoutableSprite::create("fonts/eu_0.png");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getContentSize(), engine::Size(128, 128));
    EXPECT_EQ(kvUILayoutableSprite::createWithTexture(frame->getTexture())->getContentSize(),
              engine::Size(12, 6));
}

TEST_F(LayoutableKinds, EachKindAppliesItsLayoutWhenItEnters) {
    uitest::AddFrame("icon.png", 12, 6);
    std::vector<engine::Node*> nodes;
    // Generic because the nodes have different concrete types. ASSERT_NE returns from the lambda
    // only, so a null node fails the test but the other kinds are still checked.
    auto add = [&](auto* node) {
        ASSERT_NE(node, nullptr);
        node->AddLayout(Layout::create("l", {0.5f, 0.25f}, {0, 0}, {-1, -1}, {-1, -1}), ORIENTATION_BOTH);
        nodes.push_back(node);
    };
    add(kvUILayoutableSprite::createWithSpriteFrameName("icon.png"));
    // The rectangle is the middle part of the 12 x 6 frame, with a border of 2 on each side: 2 + 8
    // + 2 and 2 + 2 + 2.
    add(kvUILayoutableScale9Sprite::createWithSpriteFrameName("icon.png", {2, 2, 8, 2}));
    add(kvUILayoutableLabel::create("Hi"));
    add(kvUILayoutableMenu::create("menu"));
    for (engine::Node* node : nodes) {
        EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
        scene->addChild(node);
        EXPECT_EQ(node->getPosition(), engine::Vec2(320, 240)) << node->getName();
    }
}

TEST_F(LayoutableKinds, NineSliceKeepsItsSizeWhenTheFrameChanges) {
    engine::SpriteFrame* other = uitest::AddFrame("other.png", 30, 30);
    uitest::AddFrame("icon.png", 12, 6);
    kvUILayoutableScale9Sprite* sprite =
        kvUILayoutableScale9Sprite::createWithSpriteFrameName("icon.png", {2, 2, 8, 2});
    // Set before the swap, so that taking over the new frame's 30 x 30 would show.
    sprite->setContentSize({100, 40});
    sprite->setSpriteFrame(other);
    EXPECT_EQ(sprite->getSpriteFrame(), other);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(100, 40));
    EXPECT_EQ(kvUILayoutableScale9Sprite::createWithSpriteFrameName("nope.png", {}), nullptr);
}

TEST_F(LayoutableKinds, LabelsUseTheLanguageFontOrTheGivenOne) {
    kvUILayoutableLabel* label = kvUILayoutableLabel::create("Hello", engine::TextHAlignment::CENTER, 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getBMFontFilePath(), loc.GetPrimaryFont());
    EXPECT_GT(label->getStringNumLines(), 1); // wrapped at 20 points
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    // A font named by the caller has no fallback to the language font: a missing file gives null
    // and a log line.
    EXPECT_EQ(kvUILayoutableLabel::createWithBMFont("fonts/none.fnt", "x"), nullptr);
    EXPECT_TRUE(logs.contains("could not set font fonts/none.fnt"));
}

} // namespace

/*
 * Drives popups with simulated touches and checks which of them stay open and which event strings
 * the game records. Tests that tap let 30 frames run after opening, then touch a point and look at
 * the list of opened popups or at the last game event. An answer is recorded as the popup's name,
 * a colon, the button's message and "/2". The remaining tests call the static button functions on
 * a bare menu, with no popup open, and check images, tags, colours and layout.
 */
#include "PopupTestEnv.h"

#include "kvlib/ui/kvMenuItemSprite.h"

#include "engine/render/Scale9Sprite.h"

namespace {

using uitest::PopupFixture;
using uitest::TestCanvas;

class PopupTouch : public PopupFixture {
  protected:
    // The flag is set in the callback that OpenPopup takes, so each test gets a popup that already
    // reacts to taps beside its panel.
    kvUIPopup* OpenClosable(const std::string& name) {
        return OpenPopup(name, kvUIPopupButtons::Ok, [](kvUIPopup* p) { p->tapOutsideCloses = true; });
    }
};

TEST_F(PopupTouch, TapOutsideClosesOnlyTheTopmostPopup) {
    kvUIPopup* lower = OpenClosable("lower");
    kvUIPopup* upper = OpenClosable("upper");
    Frames(30);
    engine::Rect panel = upper->GetBoundingBox();
    Tap({panel.getMidX(), panel.getMaxY() - 2}); // inside the panel, off the button
    EXPECT_EQ(kvUIPopup::GetOpenedPopups().size(), 2u);

    // One tap closes one popup: the lower one has the same flag set, yet it must stay until a tap
    // of its own.
    Tap({5, 5});
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("upper"), nullptr);
    EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("lower"), lower);
    EXPECT_TRUE(canvas->passThrough);
    EXPECT_EQ(game.events, (std::vector<std::string>{"/3", "/3"})); // no answer was sent
}

TEST_F(PopupTouch, TwoFingersCloseNothing) {
    OpenClosable("alone");
    Frames(30);
    // Both fingers are down before the frame runs and both lift in one call, so neither can count
    // as a single tap. A lone tap at {5, 5} does close such a popup in the test above.
    view.Down(0, TestCanvas::ToScreen({5, 5}));
    view.Down(1, TestCanvas::ToScreen({120, 5}));
    Frame();
    view.handleTouchesEnd({{0, TestCanvas::ToScreen({5, 5})}, {1, TestCanvas::ToScreen({120, 5})}});
    Frames(2);
    EXPECT_EQ(kvUIPopup::GetOpenedPopups().size(), 1u);
}

TEST_F(PopupTouch, PassThroughLetsTheSameLiftReachTheAnswer) {
    kvUIPopup* popup = OpenClosable("through");
    Frames(30);
    // Closing on outside taps must not swallow a tap on the button. The message "ok" of button 0
    // is joined to the popup's name, giving "through:ok".
    Tap(CentreOf(popup->GetButtonSprite(0)));
    EXPECT_EQ(game.events.back(), "through:ok/2");
}

TEST_F(PopupTouch, CanvasAnswerButtonsAreNamedAfterTheirMessage) {
    int built = 0;
    canvas->answerBuilder = [&](kvUILayoutableMenu* menu, const std::string& label,
                                std::function<void()> action) {
        ++built;
        // The inner lambda copies action, because the item calls it long after the builder has
        // returned.
        engine::MenuItem* item = engine::MenuItem::create([action](engine::MenuItem*) { action(); });
        item->setContentSize({45, 13});
        engine::Node* text = kvNodeUtils::Node("label");
        text->setUserData(const_cast<char*>(label.c_str()));
        item->addChild(text);
        menu->addChild(item);
        return item;
    };
    kvUIPopup* popup = OpenPopup("named", kvUIPopupButtons::YesNo);
    EXPECT_EQ(built, 2);
    engine::Node* no = popup->GetButtonSprite(1);
    // The builder leaves the item unnamed and calls its child "label". The popup then names the
    // item "mi " plus the full message, and the child is found under the message itself.
    EXPECT_EQ(no->getName(), "mi named:no");
    EXPECT_NE(no->getChildByName("named:no"), nullptr);
    EXPECT_EQ(no->getContentSize(), engine::Size(45, 13)); // no content tagged 105: size kept
    Frames(30);
    Tap(CentreOf(no));
    EXPECT_EQ(game.events.back(), "named:no/2");
}

TEST_F(PopupTouch, NodeButtonsTakeTheirBackgroundFromTheType) {
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create("m");
    scene->addChild(menu);
    int pressed = 0;
    engine::Node* content = engine::Node::create();
    content->setContentSize({20, 8});
    kvMenuItemSprite* green = kvUIPopup::CreateButton(
        menu, content, [&] { ++pressed; }, BTN_GREEN);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getParent(), menu);
    EXPECT_EQ(content->getTag(), kvUIPopup::BUTTON_CONTENT_TAG);
    EXPECT_FLOAT_EQ(green->getTouchAreaFactor(), 1.4f);
    auto* image = dynamic_cast<engine::Scale9Sprite*>(green->getNormalImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getTag(), kvUIPopup::BUTTON_IMAGE_TAG);
    EXPECT_EQ(image->getColor(), (engine::Color3B{194, 195, 199}));
    EXPECT_EQ(image->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("popup_button_green.png"));
    EXPECT_NE(green->getSelectedImage(), nullptr);
    // Activating the item runs the callback directly, without a touch or a frame.
    green->activate();
    EXPECT_EQ(pressed, 1);

    // An unknown background type is logged but still yields a usable item, just without a selected
    // image, so callers get no null here.
    kvMenuItemSprite* odd = kvUIPopup::CreateButton(menu, engine::Node::create(), nullptr, 7);
    EXPECT_TRUE(logs.contains("unsupported bg_type"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getSelectedImage(), nullptr);

    // The text overload builds the label itself; the trailing 2 is the label's scale.
    kvMenuItemSprite* text = kvUIPopup::CreateButton(menu, "Go", std::function<void()>(), BTN_RED, 2);
    engine::Node* label = text->getChildByTag(kvUIPopup::BUTTON_CONTENT_TAG);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getColor(), (engine::Color3B{255, 213, 0}));
    EXPECT_FLOAT_EQ(label->getScale(), 2);
}

TEST_F(PopupTouch, AutoLayoutSizesAroundTheContent) {
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create("m");
    scene->addChild(menu);
    engine::Node* content = engine::Node::create();
    content->setContentSize({20, 8});
    content->setScale(0.5f);
    kvMenuItemSprite* item = kvUIPopup::CreateButton(menu, content, nullptr, BTN_GREEN);
    // Read before the layout, since AutoLayoutButton changes the width and must leave the height
    // as it was.
    float height = item->getContentSize().height;

    kvUIPopup::AutoLayoutButton(item, -1, -1); // the content's scaled size: 10 x 4
    // The width is the content's width plus 2.5 times its height: 10 + 10 = 20.
    EXPECT_EQ(item->getContentSize(), engine::Size(10 + 2.5f * 4, height));
    EXPECT_EQ(item->getNormalImage()->getContentSize(), item->getContentSize());
    engine::Rect box = content->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMidX(), item->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(box.getMidY(), height / 2);

    // Sizes that are passed in replace the measured ones: 30 + 2.5 * 2 = 35, which puts the centre
    // at 17.5.
    kvUIPopup::AutoLayoutButton(item, 30, 2);
    EXPECT_EQ(item->getContentSize(), engine::Size(35, height));
    EXPECT_FLOAT_EQ(content->getBoundingBox().getMidX(), 17.5f);
}

} // namespace

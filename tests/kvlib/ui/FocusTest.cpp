#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUIFocus.h"
#include "kvlib/ui/kvUILayout.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "UITestEnv.h"
#include "UITestFrames.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Direction = kvUIFocus::Direction;

// A screen like the game's main menu and a level, in canvas pixels (y up):
//
//   back
//                  play
//   mut_ins ..................
//   mut_del ..................
//                 up
//                 down
//                         stats  settings
struct Layout {
    std::map<std::string, engine::Rect> boxes{
        {"back", {0, 179, 13, 13}},    {"play", {66, 116, 38, 29}},    {"mut_ins", {8, 95, 112, 16}},
        {"mut_del", {8, 78, 112, 16}}, {"up", {58, 57, 15, 15}},       {"down", {58, 28, 15, 15}},
        {"stats", {107, 1, 10, 10}},   {"settings", {118, 1, 10, 10}},
    };
};

class Pick : public uitest::UIFixture {
  protected:
    void SetUp() override {
        UIFixture::SetUp();
        for (const auto& [name, box] : layout.boxes) {
            engine::MenuItem* item = engine::MenuItem::create();
            item->setName(name);
            scene->addChild(item);
            candidates.push_back({item, box});
        }
    }
    std::string Toward(const std::string& from, Direction direction) const {
        const int index = kvUIFocus::PickToward(
            candidates, layout.boxes.at(from), direction,
            scene->getChildByName(from) ? dynamic_cast<engine::MenuItem*>(scene->getChildByName(from))
                                        : nullptr);
        return index < 0 ? "none" : candidates[static_cast<size_t>(index)].item->getName();
    }

    Layout layout;
    std::vector<kvUIFocus::Candidate> candidates;
};

TEST_F(Pick, ArrowsGoToTheNearestButtonThatWay) {
    struct Case {
        const char* from;
        Direction direction;
        const char* to;
    };
    const Case cases[] = {
        // neighbours in a row or a column
        {"stats", Direction::RIGHT, "settings"},
        {"settings", Direction::LEFT, "stats"},
        {"down", Direction::UP, "up"},
        {"up", Direction::DOWN, "down"},
        {"mut_ins", Direction::DOWN, "mut_del"},
        {"mut_del", Direction::UP, "mut_ins"},
        {"mut_ins", Direction::UP, "play"},
        {"play", Direction::DOWN, "mut_ins"},
        // the one straight ahead beats a nearer one off to the side
        {"stats", Direction::UP, "mut_del"},
        {"down", Direction::DOWN, "stats"},
        {"back", Direction::RIGHT, "play"},
        {"down", Direction::RIGHT, "stats"},
        // nothing that way: stay
        {"settings", Direction::RIGHT, "none"},
        {"back", Direction::UP, "none"},
        {"back", Direction::LEFT, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Toward(c.from, c.direction), c.to) << c.from << " " << static_cast<int>(c.direction);
}

TEST_F(Pick, ReadingOrderIsTopRowFirstThenLeftToRight) {
    std::vector<std::string> names;
    for (int index : kvUIFocus::ReadingOrder(candidates))
        names.push_back(candidates[static_cast<size_t>(index)].item->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "play", "mut_ins", "mut_del", "up", "down", "stats",
                                               "settings"}));
}

// Three buttons in a row and one in a popup above them, handed to the focus as the game does.
class Focus : public uitest::UIFixture {
  protected:
    void SetUp() override {
        UIFixture::SetUp();
        uitest::AddFrame("btn.png", 10, 10);
        uitest::AddFrame("btn_down.png", 10, 10);
        ground = kvUILayoutableMenu::create("ground");
        scene->addChild(ground);
        for (const char* name : {"a", "b", "c"})
            Add(ground, name);
        popup = kvUILayoutableMenu::create("popup");
        popup->SetLayer(1);
        scene->addChild(popup);
        Add(popup, "yes");
        Add(popup, "no");
        popup->setVisible(false);
    }
    kvUILayoutableMenuItemSprite* Add(kvUILayoutableMenu* menu, const std::string& name) {
        auto* item = kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(
            "btn", [this, name](engine::MenuItem*) { activated.push_back(name); });
        item->setName(name);
        item->setAnchorPoint({0, 0});
        item->setPosition(static_cast<float>(menu->getChildren().size()) * 20, menu == popup ? 50.0f : 0.0f);
        menu->addChild(item);
        return item;
    }
    kvUILayoutableMenuItemSprite* Item(const std::string& name) const {
        for (engine::Node* menu : scene->getChildren())
            if (auto* item = dynamic_cast<kvUILayoutableMenuItemSprite*>(menu->getChildByName(name)))
                return item;
        return nullptr;
    }
    // One frame: the buttons that take taps now, boxed by their positions.
    void Frame() {
        std::vector<engine::MenuItem*> items;
        kvUIFocus::Collect(scene, items);
        std::vector<kvUIFocus::Candidate> list;
        for (engine::MenuItem* item : items) {
            const engine::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
            list.push_back({item, {at, item->getContentSize()}, kvUIFocus::IsSliding(item, scene)});
        }
        focus.Refresh(std::move(list), selector.GetCurrentLayer());
        Tick(1.0f / 60);
    }
    std::string Focused() const { return focus.GetFocused() ? focus.GetFocused()->getName() : "none"; }

    kvButtonLayerSelector selector;
    kvUILayoutableMenu* ground = nullptr;
    kvUILayoutableMenu* popup = nullptr;
    std::vector<std::string> activated;
    kvUIFocus focus;
};

TEST_F(Focus, CollectsOnlyButtonsATapReachesNow) {
    Item("b")->setEnabled(false);
    kvUILayoutableMenu* hidden = kvUILayoutableMenu::create("hidden");
    hidden->setVisible(false);
    scene->addChild(hidden);
    Add(hidden, "ghost");
    // A bare hit area, like a popup's outside.
    engine::MenuItem* area = engine::MenuItem::create();
    area->setContentSize({100, 100});
    ground->addChild(area);

    std::vector<engine::MenuItem*> items;
    kvUIFocus::Collect(scene, items);
    std::vector<std::string> names;
    for (engine::MenuItem* item : items)
        names.push_back(item->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c"}));

    // Once the popup's layer is on top, only its buttons count.
    popup->setVisible(true);
    selector.Add(1);
    items.clear();
    kvUIFocus::Collect(scene, items);
    names.clear();
    for (engine::MenuItem* item : items)
        names.push_back(item->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"yes", "no"}));
}

TEST_F(Focus, FirstKeyOnlyRevealsThenArrowsAndTabMove) {
    Frame();
    EXPECT_FALSE(focus.IsShown());
    EXPECT_FALSE(focus.Move(Direction::RIGHT));
    EXPECT_TRUE(focus.IsShown());
    EXPECT_EQ(Focused(), "a");
    EXPECT_TRUE(focus.Move(Direction::RIGHT));
    EXPECT_EQ(Focused(), "b");
    EXPECT_TRUE(focus.Next(false));
    EXPECT_EQ(Focused(), "c");
    EXPECT_TRUE(focus.Next(false)); // wraps round
    EXPECT_EQ(Focused(), "a");
    EXPECT_TRUE(focus.Next(true));
    EXPECT_EQ(Focused(), "c");
    EXPECT_FALSE(focus.Move(Direction::RIGHT)); // nothing further right: stays
    EXPECT_EQ(Focused(), "c");
    focus.Hide();
    EXPECT_FALSE(focus.IsShown());
    EXPECT_FALSE(focus.Move(Direction::LEFT)); // shown again where it was
    EXPECT_EQ(Focused(), "c");
}

TEST_F(Focus, EnterPressesLikeATapAndLooksPressedWhileHeld) {
    focus.SetPreferred([this](const std::vector<kvUIFocus::Candidate>&) { return Item("b"); });
    Frame();
    focus.Press();
    EXPECT_EQ(Focused(), "b");
    Frame();
    Frame();
    EXPECT_TRUE(Item("b")->IsShownSelected());
    EXPECT_TRUE(activated.empty());
    EXPECT_TRUE(focus.Release());
    Frame();
    EXPECT_FALSE(Item("b")->IsShownSelected());
    EXPECT_EQ(activated, std::vector<std::string>{"b"});

    // Moving away while held lets go without pressing anything.
    focus.Press();
    focus.Move(Direction::LEFT);
    EXPECT_FALSE(focus.Release());
    // A touch drops the press too.
    focus.Press();
    focus.Hide();
    EXPECT_FALSE(focus.Release());
    Frame();
    EXPECT_FALSE(Item("a")->IsShownSelected());
    // A button that went away while held is not pressed.
    focus.Press();
    Item("a")->setVisible(false);
    Frame();
    EXPECT_FALSE(focus.Release());
    EXPECT_EQ(activated, std::vector<std::string>{"b"});
}

TEST_F(Focus, FollowsPopupsAndHiddenButtons) {
    Frame();
    focus.Show();
    focus.Move(Direction::RIGHT);
    EXPECT_EQ(Focused(), "b");

    popup->setVisible(true);
    selector.Add(1);
    Frame();
    EXPECT_EQ(Focused(), "yes");
    focus.Move(Direction::RIGHT);
    EXPECT_EQ(Focused(), "no");

    // Closing the popup gives back the button focused before it.
    popup->setVisible(false);
    selector.Remove(1);
    Frame();
    EXPECT_EQ(Focused(), "b");

    // A button that goes never keeps the focus; the screen's first one takes it.
    Item("b")->setVisible(false);
    Frame();
    EXPECT_EQ(Focused(), "a");
    // Nothing left: nothing focused.
    ground->setVisible(false);
    Frame();
    EXPECT_EQ(Focused(), "none");
}

// A menu sliding in takes the focus only once it stands still; one asked to stay where it is keeps
// its focus through the tween.
TEST_F(Focus, SlidingButtonsCountOnlyWhileStill) {
    kvUILayoutableMenu* sliding = kvUILayoutableMenu::create("sliding");
    scene->addChild(sliding);
    Add(sliding, "slider");
    auto layout = [](const char* name, float x) {
        return kvUILayout::create(name, {x, 0}, {0, 0}, kvUILayout::NO_SIZE, kvUILayout::NO_SIZE,
                                  kvUILayout::POS_ABSOLUTE);
    };
    sliding->AddLayout(layout("here", 0), ORIENTATION_BOTH);
    sliding->AddLayout(layout("there", 80), ORIENTATION_BOTH);
    sliding->SetLayout("here");
    sliding->ReLayout();
    Frame();
    focus.Show();
    focus.SetPreferred([this](const std::vector<kvUIFocus::Candidate>&) { return Item("slider"); });
    EXPECT_TRUE(focus.Focus(Item("slider")));

    sliding->Tween("there", 0.5f, kvTweenType::QUART_OUT);
    // The tween's first step leaves it in place; it has moved by the third look.
    Frames(2);
    Frame();
    EXPECT_EQ(Focused(), "a") << "the slider left: the screen's first button";
    focus.Rehome();
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Focused(), "none") << "no button while its preferred one is on the way";
    Frames(40);
    Frame();
    Frame();
    EXPECT_EQ(Focused(), "slider");

    // A tween to where it already is: the slider keeps the focus.
    sliding->Tween("there", 0.5f, kvTweenType::QUART_OUT);
    Frame();
    Frame();
    EXPECT_EQ(Focused(), "slider");
}

// A popup moving in (any motion, not only a layout's) is focused once it stands still.
TEST_F(Focus, MovingButtonsWaitUntilTheyStop) {
    Frame();
    popup->setVisible(true);
    selector.Add(1);
    popup->setPositionY(-30);
    Frame();
    EXPECT_EQ(Focused(), "yes") << "a button seen for the first time counts at once";
    popup->setPositionY(-20);
    Frame();
    EXPECT_EQ(Focused(), "none");
    popup->setPositionY(0);
    Frame();
    EXPECT_EQ(Focused(), "none");
    Frame();
    EXPECT_EQ(Focused(), "yes");
}

TEST_F(Focus, NewScreenWaitsForItsPreferredButton) {
    Frame();
    focus.Show();
    kvUILayoutableMenuItemSprite* late = nullptr;
    focus.SetPreferred([&late](const std::vector<kvUIFocus::Candidate>&) { return late; });
    focus.Rehome();
    Frame();
    EXPECT_EQ(Focused(), "none");
    late = Add(ground, "late");
    Frame();
    EXPECT_EQ(Focused(), "late");

    // A preferred button that never comes: the first in reading order after the wait.
    late = nullptr;
    focus.Rehome();
    for (int i = 0; i <= kvUIFocus::REHOME_WAIT_FRAMES; ++i)
        Frame();
    EXPECT_EQ(Focused(), "a");
}

} // namespace

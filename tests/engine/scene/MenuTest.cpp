/*
 * Checks how menus and items handle selection, activation and hit testing. The tests call the menu
 * and item methods directly instead of sending touch events, and then read back the state. Items
 * come from a create() call that leaves them to the autorelease pool, and the menu keeps them
 * alive once they are added. The hit tests ask an item about a point and then the menu about the
 * same point, since the two answers have to agree.
 */
#include "SceneTestSupport.h"

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;
using namespace scenetest;

namespace {

class Menus : public SceneTest {};

// Counts hook calls, like a button that shows its pressed look.
class CountingItem : public MenuItem {
  public:
    // The new reference is handed to the pool, so the caller must add the item to a parent or hold
    // it before the next drain.
    static CountingItem* create() {
        auto* item = new CountingItem();
        item->autorelease();
        return item;
    }
    // Counts first and then runs the base method, so the selected state still changes as it does
    // for an ordinary item.
    void unselected() override {
        ++unselectCalls;
        MenuItem::unselected();
    }
    int unselectCalls = 0;
};

TEST_F(Menus, DisablingReleasesEverySelectedItem) {
    RefPtr<Menu> menu(Menu::create());
    auto* pressed = CountingItem::create();
    auto* idle = CountingItem::create();
    menu->addChild(pressed);
    menu->addChild(idle);
    menu->addChild(Node::create()); // not an item: ignored
    // Just this item is selected. The idle one is the control: it shows that disabling the menu
    // does not send unselected() to items that were never pressed.
    pressed->selected();

    menu->setEnabled(false);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(pressed->isSelected());
    EXPECT_EQ(pressed->unselectCalls, 1);
    EXPECT_EQ(idle->unselectCalls, 0);
    // Enabling the menu again must not repeat the release, so the count stays at 1.
    menu->setEnabled(true);
    EXPECT_EQ(pressed->unselectCalls, 1);
}

TEST_F(Menus, ActivateCallsBackOnlyWhenEnabled) {
    int calls = 0;
    MenuItem* seen = nullptr;
    RefPtr<MenuItem> item(MenuItem::create([&](MenuItem* sender) {
        ++calls;
        seen = sender;
    }));
    item->activate();
    // The second activate() comes after this, so a total of 1 call proves both that the enabled
    // item fires and that the disabled one stays silent.
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, item.get());
}

TEST_F(Menus, ItemRemovedByItsOwnCallbackSurvivesTheCall) {
    auto root = runningRoot();
    RefPtr<Menu> menu(Menu::create());
    root->addChild(menu.get());
    bool usableAfterRemoval = false;
    MenuItem* item = MenuItem::create();
    // The result is stored in a local flag inside the callback, because the item may be gone once
    // activate() returns and must not be read after that.
    item->setCallback([&](MenuItem* sender) {
        sender->removeFromParent();
        sender->setVisible(false); // still a live object during the call
        usableAfterRemoval = !sender->isVisible() && sender->getParent() == nullptr;
    });
    menu->addChild(item);
    // Drops the pool's reference so that the menu is the sole owner. Without this the pool would
    // keep the item alive and the test could not show that activate() itself protects it.
    AutoreleasePool::getInstance().drain();
    item->activate();
    EXPECT_TRUE(usableAfterRemoval);
    EXPECT_EQ(menu->getChildrenCount(), 0u);
}

TEST_F(Menus, DefaultsOfMenusAndItems) {
    RefPtr<Menu> menu(Menu::create());
    RefPtr<MenuItem> item(MenuItem::create());
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(item->getTouchAreaFactor(), 1);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    // A menu has no area of its own by default, yet its items can still be found by point, as the
    // hit tests below show.
    EXPECT_EQ(menu->getBoundingBox().size, Size(0, 0));
}

// The factor multiplies the item's width and height, the point is in world coordinates, and inside
// is the answer expected from both the item and the menu.
struct HitCase {
    float factor;
    Vec2 point;
    bool inside;
};

class ItemHitBox : public Menus, public ::testing::WithParamInterface<HitCase> {};

// A 10 x 20 item centred on (50, 50): content box (45, 40)-(55, 60).
TEST_P(ItemHitBox, FactorGrowsTheBoxAboutItsCentre) {
    // The menu has no parent and is not moved, so world points and the item's parent coordinates
    // are the same numbers.
    RefPtr<Menu> menu(Menu::create());
    MenuItem* item = MenuItem::create();
    item->setContentSize({10, 20});
    item->setPosition(50, 50);
    item->setTouchAreaFactor(GetParam().factor);
    menu->addChild(item);
    EXPECT_EQ(item->containsWorldPoint(GetParam().point), GetParam().inside);
    // Width and centre are checked separately, so a box that grew towards one side would fail even
    // with the right width.
    Rect r = item->rect();
    EXPECT_FLOAT_EQ(r.size.width, 10 * GetParam().factor);
    EXPECT_FLOAT_EQ(r.getMidX(), 50);
    // Outside the box the menu returns something other than the item, so the comparison is false
    // and matches inside.
    EXPECT_EQ(menu->getItemAtWorldPoint(GetParam().point) == item, GetParam().inside);
}

// With factor 1.4 the box is 14 x 28 and spans (43, 36) to (57, 64). That takes in x = 44, which
// factor 1 leaves out, and puts y = 63.9 inside and y = 64.1 outside.
INSTANTIATE_TEST_SUITE_P(Table, ItemHitBox,
                         ::testing::Values(HitCase{1, {45, 40}, true},  // min corner inclusive
                                           HitCase{1, {55, 50}, false}, // max edge exclusive
                                           HitCase{1, {44, 50}, false},
                                           HitCase{1.4f, {44, 50}, true}, // 2 more on each side
                                           HitCase{1.4f, {51, 63.9f}, true},
                                           HitCase{1.4f, {51, 64.1f}, false}));

TEST_F(Menus, HitTestSkipsDisabledHiddenAndCoveredItems) {
    // The menu gets a parent here so that a hidden ancestor can be tested as well as a hidden
    // item.
    RefPtr<Node> root(Node::create());
    Menu* menu = Menu::create();
    root->addChild(menu);
    // The items share one size and position, so z alone decides which of them is on top.
    auto make = [&](int z) {
        MenuItem* item = MenuItem::create();
        item->setContentSize({10, 10});
        item->setPosition(5, 5);
        menu->addChild(item, z);
        return item;
    };
    MenuItem* below = make(0);
    MenuItem* above = make(1);
    EXPECT_EQ(menu->getItemAtWorldPoint({5, 5}), above);
    // A disabled item does not block the point; the search goes on to the item beneath. This one
    // stays disabled to the end, which leaves the lower item as the sole candidate.
    above->setEnabled(false);
    EXPECT_EQ(menu->getItemAtWorldPoint({5, 5}), below);
    below->setVisible(false);
    EXPECT_EQ(menu->getItemAtWorldPoint({5, 5}), nullptr);
    // Each obstacle is undone before the next is set up, so every nullptr below has a single
    // cause.
    below->setVisible(true);
    root->setVisible(false);
    EXPECT_EQ(menu->getItemAtWorldPoint({5, 5}), nullptr);
    root->setVisible(true);
    menu->setEnabled(false);
    EXPECT_EQ(menu->getItemAtWorldPoint({5, 5}), nullptr);
}

} // namespace

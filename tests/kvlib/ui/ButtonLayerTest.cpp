/*
 * Tests how kvButtonLayerSelector decides which menus accept touches. Layers are added and
 * removed, the highest one present becomes current, and listeners such as kvUILayoutableMenu are
 * enabled when their own layer matches it. The fixture owns the selector, and menus register with
 * it simply by being created, so no test connects the two by hand.
 */
#include "kvlib/core/kvInput.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUILayoutableMenu.h"

#include "UITestEnv.h"

#include "engine/scene/MenuItem.h"

#include <memory>

namespace {

class ButtonLayers : public uitest::UIFixture {
  protected:
    // The scene holds the menu after create, so the returned pointer stays valid until the menu is
    // removed from it.
    kvUILayoutableMenu* Menu(int layer) {
        kvUILayoutableMenu* menu = kvUILayoutableMenu::create();
        menu->SetLayer(layer);
        scene->addChild(menu);
        return menu;
    }
    kvButtonLayerSelector selector;
};

// The highest layer wins, not the latest: adding 1 after 3 leaves 3 current. With no layers left
// the current one is 0, the ground.
TEST_F(ButtonLayers, TopmostLayerIsTheOnlyTouchableOne) {
    kvUILayoutableMenu* ground = Menu(0);
    kvUILayoutableMenu* one = Menu(1);
    kvUILayoutableMenu* three = Menu(3);

    selector.Add(3);
    selector.Add(1);
    EXPECT_EQ(selector.GetCurrentLayer(), 3);
    EXPECT_FALSE(ground->isEnabled());
    EXPECT_FALSE(one->isEnabled());
    EXPECT_TRUE(three->isEnabled());

    selector.Remove(3);
    EXPECT_EQ(selector.GetCurrentLayer(), 1);
    EXPECT_TRUE(one->isEnabled());
    EXPECT_FALSE(three->isEnabled());

    selector.Remove(1);
    selector.Remove(7); // not there: nothing changes
    EXPECT_EQ(selector.GetCurrentLayer(), 0);
    EXPECT_TRUE(ground->isEnabled());
}

// Equal layers are counted, so two popups on layer 2 each need their own Remove before the ground
// is touchable again.
TEST_F(ButtonLayers, DuplicateLayersLeaveOneAtATime) {
    selector.Add(2);
    selector.Add(2);
    selector.Remove(2);
    EXPECT_EQ(selector.GetCurrentLayer(), 2);
    selector.Remove(2);
    EXPECT_EQ(selector.GetCurrentLayer(), 0);
}

// The ground layer 0 is the floor, so a negative entry cannot become current.
TEST_F(ButtonLayers, NegativeLayersNeverGoBelowZero) {
    selector.Add(-4);
    EXPECT_EQ(selector.GetCurrentLayer(), 0);
}

// Disabling adds one special layer above the ground. Repeated calls do not stack, so a single call
// with false is enough to undo them, as the empty list at the end shows.
TEST_F(ButtonLayers, DisableAllMenusKeepsOnlyTheTopLayer) {
    kvUILayoutableMenu* ground = Menu(0);
    kvUILayoutableMenu* top = Menu(kvButtonLayerSelector::DISABLE_ALL_LAYER);
    selector.DisableAllMenus(true);
    selector.DisableAllMenus(true); // once is enough
    EXPECT_FALSE(ground->isEnabled());
    EXPECT_TRUE(top->isEnabled());
    selector.DisableAllMenus(false);
    EXPECT_TRUE(ground->isEnabled());
    EXPECT_EQ(selector.GetLayers().size(), 0u);
}

// A menu created while a popup is open starts out disabled, without waiting for the next layer
// change. Changing its layer checks it again at once.
TEST_F(ButtonLayers, NewListenersAreBroughtInLineAtOnce) {
    selector.Add(1);
    kvUILayoutableMenu* late = Menu(0);
    EXPECT_FALSE(late->isEnabled());
    late->SetLayer(1);
    EXPECT_TRUE(late->isEnabled());
}

// A disabled menu would not see the touch end, so a pressed item is released when the menu is
// switched off.
TEST_F(ButtonLayers, DisablingReleasesAPressedItem) {
    kvUILayoutableMenu* menu = Menu(0);
    engine::MenuItem* item = engine::MenuItem::create();
    menu->addChild(item);
    item->selected();
    selector.Add(1);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(ButtonLayers, DestroyedListenersLeaveTheList) {
    {
        kvUILayoutableMenu* gone = Menu(0);
        gone->removeFromParent();
    }
    // The pool may still hold a reference from create; draining it is what really destroys the
    // menu before the list is used again.
    engine::AutoreleasePool::getInstance().drain();
    selector.Add(1); // would reach the freed menu if it were still listed
    selector.Remove(1);
    EXPECT_EQ(selector.GetCurrentLayer(), 0);
}

// Add notifies at once, so the following Update has nothing left to report. The probe registers
// through its base class, and a call made from the base constructor could not reach this override,
// so its count starts at 0.
TEST_F(ButtonLayers, UpdateNotifiesOnlyWhenTheLayerChanged) {
    struct Probe : kvButtonLayerListener {
        int calls = 0;
        void SetEnable(bool) override { ++calls; }
    };
    Probe probe;
    selector.Update(0);
    EXPECT_EQ(probe.calls, 0);
    selector.Add(1);
    EXPECT_EQ(probe.calls, 1);
    selector.Update(0);
    EXPECT_EQ(probe.calls, 1);
}

// Input follows the newest selector. Once the second one is destroyed the layer reads 0, although
// the first still holds layer 4, because the first does not become current again.
TEST_F(ButtonLayers, InputSeesTheCurrentLayer) {
    selector.Add(4);
    EXPECT_EQ(kvInput::CurrentButtonLayer(), 4);
    {
        auto second = std::make_unique<kvButtonLayerSelector>();
        EXPECT_TRUE(logs.contains("already existing singleton"));
        EXPECT_EQ(kvInput::CurrentButtonLayer(), 0);
    }
    EXPECT_EQ(kvInput::CurrentButtonLayer(), 0);
}

} // namespace

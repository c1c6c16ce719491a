/*
 * Checks how opacity and colour pass from a parent to its descendants. A node has a value of its
 * own and a displayed value, and where cascading is on the displayed one is the product of its own
 * and the parent's displayed value, divided by 255. The tests change values, parents and the
 * cascade switch, then read the displayed results at once, without a frame in between.
 */
#include "SceneTestSupport.h"

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;
using namespace scenetest;

namespace {

class NodeColor : public SceneTest {};

TEST_F(NodeColor, PlainNodeDoesNotCascade) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    // The parent's own displayed opacity follows this call, while the child stays at 255 because a
    // plain node does not cascade by default.
    parent->setOpacity(100);
    parent->setColor({10, 20, 30});
    EXPECT_FALSE(parent->isCascadeOpacityEnabled());
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(parent->getDisplayedOpacity(), 100);
}

TEST_F(NodeColor, MenusAndItemsCascade) {
    RefPtr<Menu> menu(Menu::create());
    MenuItem* item = MenuItem::create();
    Node* label = Node::create();
    menu->addChild(item);
    item->addChild(label);
    label->setOpacity(128);
    // Set after the tree is built, so the change has to travel down to nodes already attached.
    menu->setOpacity(128);
    // 128 * 128 / 255, truncated, reaches the grandchild through two cascading levels.
    EXPECT_EQ(item->getDisplayedOpacity(), 128);
    EXPECT_EQ(label->getDisplayedOpacity(), 128 * 128 / 255);
    // Channels multiply separately: the label shows 255 * 128 / 255 = 128, then 0, then 51 * 255 /
    // 255 = 51. Its own colour stays white.
    menu->setColor({255, 0, 51});
    item->setColor({128, 255, 255});
    EXPECT_EQ(label->getDisplayedColor(), (Color3B{128, 0, 51}));
    EXPECT_EQ(label->getColor(), Color3B::WHITE);
}

TEST_F(NodeColor, AddRemoveAndTogglingCascadeRefreshDisplayedValues) {
    RefPtr<Node> parent(Node::create());
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(51);
    RefPtr<Node> child(Node::create());
    child->setOpacity(200);

    parent->addChild(child.get());
    // 200 * 51 / 255 is exactly 40, so truncation plays no part here.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 51 / 255);
    // Switching the cascade must recompute the children by itself, as no opacity is set
    // afterwards.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 51 / 255);
    // The child is held by a RefPtr, so it can still be read after it has left the parent.
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
}

TEST_F(NodeColor, UpdateColorHookRunsOnEveryDisplayedChange) {
    RefPtr<Node> parent(Node::create());
    parent->setCascadeColorEnabled(true);
    Probe* child = Probe::create("c");
    parent->addChild(child);
    // Taken after addChild(), since attaching may already run the hook. The child's own opacity
    // and the parent's cascading colour then add one call each.
    int before = child->colorUpdates;
    child->setOpacity(10);
    parent->setColor({1, 2, 3});
    EXPECT_EQ(child->colorUpdates, before + 2);
}

} // namespace

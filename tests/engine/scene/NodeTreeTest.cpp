/*
 * Checks the parent and child links of nodes: the order of children, lookup by tag or name,
 * refused additions, and who owns whom. Children are kept sorted by z and then by arrival, and the
 * tests read that order back as a list of names. A parent holds a reference to each child, so
 * several tests drain the autorelease pool to see when the last reference goes.
 */
#include "SceneTestSupport.h"

#include "engine/core/Log.h"

using namespace engine;
using namespace scenetest;

namespace {

class NodeTree : public SceneTest {};

// Lists the direct children in their stored order, without going deeper.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* child : parent->getChildren())
        out.push_back(child->getName());
    return out;
}

// Autoreleased, so the result must get a parent or another owner before the pool is next drained.
Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

TEST_F(NodeTree, ChildrenStaySortedByZThenArrival) {
    RefPtr<Node> root(Node::create());
    root->addChild(named("a"), 1);
    root->addChild(named("b"), -1);
    root->addChild(named("c"), 1);
    root->addChild(named("d"), 0);
    root->addChild(named("e"), -1);
    // Grouped by z this reads b, e at -1, then d at 0, then a, c at 1. Within a group the earlier
    // arrival comes first.
    EXPECT_EQ(names(root.get()), (std::vector<std::string>{"b", "e", "d", "a", "c"}));
}

TEST_F(NodeTree, ChangingZRenewsArrivalButSameZDoesNothing) {
    RefPtr<Node> root(Node::create());
    Node* a = named("a");
    Node* b = named("b");
    Node* c = named("c");
    root->addChild(a, 0);
    root->addChild(b, 0);
    root->addChild(c, 1);

    a->setLocalZOrder(0); // same z: stays first
    EXPECT_EQ(names(root.get()), (std::vector<std::string>{"a", "b", "c"}));

    root->reorderChild(a, 1); // now after c, the older arrival at z 1
    EXPECT_EQ(names(root.get()), (std::vector<std::string>{"b", "c", "a"}));

    c->setLocalZOrder(0);
    c->setLocalZOrder(1); // back to 1 but as the newest arrival
    EXPECT_EQ(names(root.get()), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(NodeTree, AddChildKeepsChildZWhenNoneGiven) {
    RefPtr<Node> root(Node::create());
    Node* low = named("low");
    // Set before the node has a parent. If addChild() without a z reset it to 0, the order would
    // be x, low.
    low->setLocalZOrder(-5);
    root->addChild(named("x"));
    root->addChild(low);
    EXPECT_EQ(names(root.get()), (std::vector<std::string>{"low", "x"}));
}

TEST_F(NodeTree, TagsAndNamesFindDirectChildrenOnly) {
    RefPtr<Node> root(Node::create());
    Node* child = Node::create();
    Node* grandchild = Node::create();
    root->addChild(child, 0, 105);
    child->addChild(grandchild, 0, "inner");
    root->addChild(Node::create(), 0, 105); // a second one with the same tag

    // Two children carry this tag at the same z, and the lookup returns the one that comes first
    // in child order.
    EXPECT_EQ(root->getChildByTag(105), child);
    EXPECT_EQ(root->getChildByName("inner"), nullptr);
    EXPECT_EQ(child->getChildByName("inner"), grandchild);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(grandchild->getParent(), child);
}

TEST_F(NodeTree, RefusesSecondParentAndCycles) {
    LogCapture logs;
    RefPtr<Node> a(Node::create());
    RefPtr<Node> b(Node::create());
    Node* child = Node::create();
    a->addChild(child);
    // The refused call must change neither side: the child stays with its first parent and the
    // second parent stays empty.
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);

    // Parents hold references to their children, so a cycle would keep both nodes alive for good,
    // and any walk down the tree would never end.
    child->addChild(a.get()); // a is child's ancestor
    EXPECT_EQ(child->getChildrenCount(), 0u);
    a->addChild(nullptr);
    // One message for each refusal: the second parent, the cycle and the null child.
    EXPECT_EQ(logs.count("Node::addChild"), 3u);
}

TEST_F(NodeTree, AddRetainsAndRemovalReleases) {
    bool deleted = false;
    RefPtr<Node> root(Node::create());
    // The flag belongs to the test and is written by the destructor, so it must outlive the node.
    Probe* child = Probe::create("c", nullptr, &deleted);
    root->addChild(child);
    AutoreleasePool::getInstance().drain(); // only the parent owns it now
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_FALSE(deleted);

    // This gives up the last reference, so the child pointer may not be used afterwards.
    root->removeChild(child);
    EXPECT_TRUE(deleted); // at once, not at the next drain
}

TEST_F(NodeTree, RemovalVariantsByTagNameAndAll) {
    RefPtr<Node> root(Node::create());
    root->addChild(named("a"), 0, 1);
    root->addChild(named("b"), 0, 2);
    root->addChild(named("c"), 0, 3);
    root->addChild(named("d"), 0, 4);

    root->removeChildByTag(2);
    root->removeChildByName("c");
    root->removeChildByTag(99); // absent: nothing
    EXPECT_EQ(names(root.get()), (std::vector<std::string>{"a", "d"}));

    // Taken before the children are removed, so that this node survives and its parent link can be
    // checked.
    RefPtr<Node> a(root->getChildByName("a"));
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);

    a->removeFromParent(); // no parent: nothing
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTree, DeletingParentReleasesChildren) {
    bool childDeleted = false;
    RefPtr<Node> child(Probe::create("c", nullptr, &childDeleted));
    {
        RefPtr<Node> root(Node::create());
        root->addChild(child.get());
        // The root is in the pool as well. Draining inside the block leaves the RefPtr as its last
        // owner, so the closing brace deletes it.
        AutoreleasePool::getInstance().drain();
    }
    // The surviving child must forget its parent, or it would point to a deleted node.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(childDeleted); // the test still holds it
    child.reset();
    EXPECT_TRUE(childDeleted);
}

TEST_F(NodeTree, ClassNameAndDescription) {
    RefPtr<Node> node(Node::create());
    node->setTag(42);
    node->setName("menu");
    RefPtr<Node> probe(Probe::create("p"));
    EXPECT_EQ(node->getClassName(), "Node");
    // Probe declares no class name of its own, so the name has to come from the object's actual
    // type, without its namespace.
    EXPECT_EQ(probe->getClassName(), "Probe");
    EXPECT_NE(node->getDescription().find("42"), std::string::npos);
    EXPECT_NE(node->getDescription().find("menu"), std::string::npos);
    int data = 0;
    node->setUserData(&data);
    // The same address must come back; the value behind it plays no part.
    EXPECT_EQ(node->getUserData(), &data);
}

} // namespace

/*
 * Checks the order in which a tree is drawn and the transform each node receives. Nodes of a small
 * test type record their name and transform in a queue when drawn, and the tests compare those
 * records after a single visit() from the root. No node has to be running for this.
 */
#include "SceneTestSupport.h"

// The scene module only knows RenderQueue by name; this binary links no renderer, so a stand-in
// that records the draw calls is enough to watch the traversal.
namespace engine {
class RenderQueue {
  public:
    // Both lists grow by one entry per draw, so the same index in each refers to the same node.
    std::vector<std::string> drawn;
    std::vector<AffineTransform> transforms;
};
} // namespace engine

using namespace engine;
using namespace scenetest;

namespace {

class NodeVisit : public SceneTest {};

class Drawn : public Node {
  public:
    static Drawn* create(const std::string& name, int z = 0) {
        auto* d = new Drawn();
        d->setName(name);
        // Set before the node has a parent; addChild() without a z then keeps it.
        d->setLocalZOrder(z);
        d->autorelease();
        return d;
    }
    void draw(RenderQueue& queue, const AffineTransform& toWorld) override {
        queue.drawn.push_back(getName());
        queue.transforms.push_back(toWorld);
    }
};

TEST_F(NodeVisit, NegativeZBeforeParentThenTheRestInChildOrder) {
    RefPtr<Drawn> root(Drawn::create("root"));
    root->addChild(Drawn::create("front", 1));
    root->addChild(Drawn::create("zero"));
    root->addChild(Drawn::create("back", -1));
    // Its z is lower than that of "back", but z orders nodes only within their own parent. It is
    // therefore drawn just before "zero", not at the very start.
    Drawn* deep = Drawn::create("deepback", -2);
    root->getChildByName("zero")->addChild(deep);

    RenderQueue queue;
    root->visit(queue, AffineTransform::identity());
    EXPECT_EQ(queue.drawn, (std::vector<std::string>{"back", "root", "deepback", "zero", "front"}));
}

TEST_F(NodeVisit, InvisibleNodeSkipsItsSubtree) {
    RefPtr<Drawn> root(Drawn::create("root"));
    Drawn* hidden = Drawn::create("hidden");
    hidden->addChild(Drawn::create("under"));
    root->addChild(hidden);
    // Only this node is hidden. The one beneath it stays visible itself, yet must not be drawn.
    hidden->setVisible(false);

    RenderQueue queue;
    root->visit(queue, AffineTransform::identity());
    EXPECT_EQ(queue.drawn, (std::vector<std::string>{"root"}));
}

TEST_F(NodeVisit, DrawGetsNodeToWorldTransform) {
    RefPtr<Drawn> root(Drawn::create("root"));
    Drawn* child = Drawn::create("child");
    child->setPosition(3, 4);
    child->setScale(2);
    root->addChild(child);
    root->setPosition(0.5f, 0.5f);

    RenderQueue queue;
    // Passed in as the outermost transform, so it applies last: the child's origin is at (3.5,
    // 4.5) in the world and reaches draw() as (10.5, 13.5).
    AffineTransform screen = AffineTransform::scaling(3, 3);
    root->visit(queue, screen);
    ASSERT_EQ(queue.transforms.size(), 2u);
    // Index 1 is the child, because the root is drawn before children whose z is 0.
    EXPECT_EQ(queue.transforms[1], child->getNodeToWorldTransform().then(screen));
}

} // namespace

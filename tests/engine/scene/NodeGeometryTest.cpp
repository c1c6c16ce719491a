/*
 * Checks the transforms a node derives from its position, anchor, size, scale and rotation, and
 * the conversions between node and world space. Expected values are built from basic affine steps
 * or worked out by hand, and are then compared within a small tolerance. Single nodes come first,
 * and the last test chains three of them.
 */
#include "SceneTestSupport.h"

using namespace engine;
using namespace scenetest;

namespace {

class NodeGeometry : public SceneTest {};

// An absolute tolerance, needed because rotations and a scale of 1/3 do not come out exact in
// float.
constexpr float EPS = 1e-4f;

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS);
    EXPECT_NEAR(actual.y, expected.y, EPS);
}

// Width and height are compared as well as the minimum corner, so a box with a negative size fails
// even if it covers the same area.
void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), EPS);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), EPS);
    EXPECT_NEAR(actual.size.width, expected.size.width, EPS);
    EXPECT_NEAR(actual.size.height, expected.size.height, EPS);
}

// The anchor is a fraction of the size and the rotation is in clockwise degrees. The node is
// autoreleased, so the caller must wrap it in a RefPtr or add it to a parent.
Node* makeNode(Vec2 position, Vec2 anchor, Size size, float sx, float sy, float rotation) {
    Node* n = Node::create();
    n->setPosition(position);
    n->setAnchorPoint(anchor);
    n->setContentSize(size);
    n->setScale(sx, sy);
    n->setRotation(rotation);
    return n;
}

TEST_F(NodeGeometry, PlainNodeDefaults) {
    RefPtr<Node> n(Node::create());
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(n->getScaleX(), 1);
    EXPECT_EQ(n->getScaleY(), 1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getBoundingBox().size, Size(0, 0));
}

// The what text becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct TransformCase {
    const char* what;
    Vec2 position, anchor;
    Size size;
    float sx, sy, rotation;
};

class NodeTransformTable : public NodeGeometry, public ::testing::WithParamInterface<TransformCase> {};

// The node-to-parent transform is -anchor, scale, clockwise rotation, then position.
TEST_P(NodeTransformTable, MatchesComposedPrimitives) {
    const TransformCase& c = GetParam();
    RefPtr<Node> n(makeNode(c.position, c.anchor, c.size, c.sx, c.sy, c.rotation));
    // Turns the anchor fraction into local units: {0.5, 0.5} of an 8 x 6 node is (4, 3).
    Vec2 anchorPts{c.anchor.x * c.size.width, c.anchor.y * c.size.height};
    // The steps apply in reading order, and swapping them changes the result. In the "scaled" case
    // the local origin goes to (-4, -3), then (-8, -9), and ends at (-4, -5).
    AffineTransform expected = AffineTransform::translation(-anchorPts.x, -anchorPts.y)
                                   .then(AffineTransform::scaling(c.sx, c.sy))
                                   .then(AffineTransform::rotation(c.rotation))
                                   .then(AffineTransform::translation(c.position.x, c.position.y));
    AffineTransform t = n->getNodeToParentTransform();
    // The three corners do not lie on one line, so agreeing on them fixes the whole mapping. (3,
    // 7) adds a point that may lie outside the content, which a transform must handle equally.
    for (Vec2 p : {Vec2(0, 0), Vec2(c.size.width, 0), Vec2(3, 7), Vec2(c.size.width, c.size.height)})
        expectNear(t.apply(p), expected.apply(p));
    // The anchor lands on the position whatever the scale and rotation.
    expectNear(t.apply(anchorPts), c.position);
    // The box is the transformed content rectangle's bounds.
    expectNear(n->getBoundingBox(), expected.applyToRect(Rect(0, 0, c.size.width, c.size.height)));
    // Round trip through the inverse.
    expectNear(n->getParentToNodeTransform().apply(t.apply({3, 7})), {3, 7});
}

// The "rotated" case turns a 4 x 2 node about its centre at (5, 5), so its bounding box becomes 2
// x 4, from (4, 3) to (6, 7). The mirrored cases use negative scales, where the minimum and
// maximum corners change places.
INSTANTIATE_TEST_SUITE_P(Cases, NodeTransformTable,
                         ::testing::Values(TransformCase{"plain", {10, 20}, {0, 0}, {8, 6}, 1, 1, 0},
                                           TransformCase{"centred", {10, 20}, {0.5f, 0.5f}, {8, 6}, 1, 1, 0},
                                           TransformCase{"scaled", {4, 4}, {0.5f, 0.5f}, {8, 6}, 2, 3, 0},
                                           TransformCase{"mirrored", {4, 4}, {0, 0}, {8, 6}, -1, 1, 0},
                                           TransformCase{"third", {0, 0}, {0, 0.5f}, {9, 3}, -1.0f / 3, 1, 0},
                                           TransformCase{"rotated", {5, 5}, {0.5f, 0.5f}, {4, 2}, 1, 1, 90},
                                           TransformCase{"all", {-3, 2}, {0.25f, 1}, {10, 4}, -2, 0.5f, 30}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST_F(NodeGeometry, MirroredBoxStaysPositiveSized) {
    // Local x from 0 to 6 becomes 0 to -6 and, moved by 10, covers 4 to 10. The box must therefore
    // start at 4 with width 6, not at 10 with width -6.
    RefPtr<Node> n(makeNode({10, 0}, {0, 0}, {6, 4}, -1, 1, 0));
    // Mirrored about its anchor: it now extends to the left of the position.
    expectNear(n->getBoundingBox(), Rect(4, 0, 6, 4));
}

TEST_F(NodeGeometry, RotationIsClockwise) {
    RefPtr<Node> n(makeNode({0, 0}, {0, 0}, {10, 0}, 1, 1, 90));
    // The local +x axis points down after a clockwise quarter turn.
    expectNear(n->getNodeToParentTransform().apply({10, 0}), {0, -10});
}

TEST_F(NodeGeometry, WorldConversionsWalkEveryAncestor) {
    // The half-unit offset on the root makes a conversion that stops before the last ancestor miss
    // by 0.5.
    RefPtr<Node> root(makeNode({0.5f, 0.5f}, {0, 0}, {0, 0}, 1, 1, 0));
    Node* mid = makeNode({10, 10}, {0, 0}, {20, 20}, 2, 2, 0);
    Node* leaf = makeNode({3, 4}, {0.5f, 0.5f}, {2, 2}, -1, 1, 0);
    root->addChild(mid);
    mid->addChild(leaf);

    // The innermost transform goes first. The leaf's local origin becomes (4, 3) in mid, then (18,
    // 16) in the root, and (18.5, 16.5) in the world.
    AffineTransform expected = leaf->getNodeToParentTransform()
                                   .then(mid->getNodeToParentTransform())
                                   .then(root->getNodeToParentTransform());
    expectNear(leaf->convertToWorldSpace({0, 0}), expected.apply({0, 0}));
    // The leaf's anchor: mid's (3, 4) scaled by 2, moved by 10, then by the root's half pixel.
    expectNear(leaf->convertToWorldSpace({1, 1}), {16.5f, 18.5f});
    // The two coordinates differ, so a round trip that mixed up x and y would show.
    expectNear(leaf->convertToNodeSpace(leaf->convertToWorldSpace({0.25f, 1.75f})), {0.25f, 1.75f});
    // The inverse matrix has to give the same answer as the conversion method: the world position
    // of the anchor leads back to local (1, 1).
    expectNear(leaf->getWorldToNodeTransform().apply({16.5f, 18.5f}), {1, 1});
}

} // namespace

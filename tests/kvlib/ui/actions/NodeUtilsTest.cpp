/*
 * Checks the helpers of kvNodeUtils that measure, place, search, describe and draw nodes, mostly
 * on small trees built with AddNode and Child. Nodes start with their anchor at (0, 0), so a
 * position is the lower left corner of the box and the expected rectangles follow by adding the
 * positions down the tree. AddNode puts a node in the running scene, which therefore counts as an
 * ancestor wherever depth matters. Nodes that are created outside a tree, or read after leaving
 * one, are held by a RefPtr.
 */
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "ActionsTestEnv.h"

#include "engine/render/Pixel.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ActionInterval.h"

#include <string>
#include <vector>

namespace {

using actionstest::ActionsFixture;

engine::Node* Child(engine::Node* parent, engine::Vec2 position, engine::Size size, int tag = -1,
                    const std::string& name = "") {
    // Configured before it is added. The default tag of -1 and the empty name stand for a node
    // without either.
    engine::Node* node = engine::Node::create();
    node->setPosition(position);
    node->setContentSize(size);
    node->setTag(tag);
    node->setName(name);
    parent->addChild(node);
    return node;
}

class kvNodeUtilsBoxes : public ActionsFixture {};

TEST_F(kvNodeUtilsBoxes, WorldBoxGoesThroughTheParent) {
    engine::Node* parent = AddNode({100, 50});
    parent->setScale(2);
    engine::Node* child = Child(parent, {10, 5}, {20, 10});
    // The parent's scale applies to the child's position and size, and its position is added last:
    // x = 100 + 2 * 10 = 120, y = 50 + 2 * 5 = 60, size 2 * (20, 10).
    EXPECT_EQ(kvNodeUtils::GetWorldBoundingBox(child), engine::Rect(120, 60, 40, 20));
    // Without a parent the box is unchanged.
    engine::RefPtr<engine::Node> lone(engine::Node::create());
    lone->setPosition(3, 4);
    lone->setContentSize({5, 6});
    EXPECT_EQ(kvNodeUtils::GetWorldBoundingBox(lone.get()), engine::Rect(3, 4, 5, 6));
}

TEST_F(kvNodeUtilsBoxes, RecursiveBoxHonoursTheSkipTags) {
    struct Case {
        const char* what;
        int childTag;
        engine::Rect expected;
    };
    // Root box (0, 0, 10, 10); its child at (20, 0) size 10 x 10 has a grandchild at (10, 0) size 10 x 10.
    const Case cases[] = {
        {"plain child", -1, engine::Rect(0, 0, 40, 10)},
        {"tag 100: only its children count", 100, engine::Rect(0, 0, 40, 10)},
        {"tag 101: only its children count", 101, engine::Rect(0, 0, 40, 10)},
        {"tag 102: skipped with its subtree", 102, engine::Rect(0, 0, 10, 10)},
    };
    // In root's space the child covers x 20 to 30 and the grandchild 30 to 40. A union also spans
    // gaps, so leaving out the child's own box under tag 100 or 101 still gives 0 to 40; under 102
    // the grandchild goes as well and only root's 10 remain.
    for (const Case& c : cases) {
        engine::Node* root = AddNode({0, 0}, {10, 10});
        engine::Node* child = Child(root, {20, 0}, {10, 10}, c.childTag);
        Child(child, {10, 0}, {10, 10});
        engine::Rect box;
        kvNodeUtils::ComputeBoundingBoxRecursively(root, box, true);
        EXPECT_EQ(box, c.expected) << c.what;
        // Takes this case's tree out of the scene before the next one is built.
        root->removeFromParent();
    }
}

TEST_F(kvNodeUtilsBoxes, TaggedMenuAddsOnlyItsChildren) {
    engine::Node* root = AddNode({0, 0}, {10, 10});
    // The menu's own box would stretch the union to 450. Only its child counts, from 50 to 55 on
    // both axes, so the result ends at 55.
    engine::Node* menu = Child(root, {50, 50}, {400, 400}, kvNodeUtils::TAG_BBOX_IGNORE_MENU);
    Child(menu, {0, 0}, {5, 5});
    engine::Rect box;
    kvNodeUtils::ComputeBoundingBoxRecursively(root, box, true);
    EXPECT_EQ(box, engine::Rect(0, 0, 55, 55));
}

TEST_F(kvNodeUtilsBoxes, EmptyContainersDoNotPullTheUnionToTheirOrigin) {
    engine::Node* root = AddNode({0, 0}, {0, 0});
    Child(root, {30, 40}, {10, 10});
    // A box without size must not join the union: with the point (0, 0) in it, the result would be
    // (0, 0, 40, 50) instead of the one real box.
    Child(root, {0, 0}, {0, 0});
    engine::Rect box;
    kvNodeUtils::ComputeBoundingBoxRecursively(root, box, true);
    EXPECT_EQ(box, engine::Rect(30, 40, 10, 10));
}

TEST_F(kvNodeUtilsBoxes, LayoutAndSizeMenuItemStartsTheChildrenAtTheOrigin) {
    engine::Node* item = AddNode({0, 0}, {0, 0});
    engine::Node* a = Child(item, {-10, -5}, {20, 10});
    engine::Node* b = Child(item, {15, 0}, {10, 10});
    // Together the children span x from -10 to 25 and y from -5 to 10, which gives the item its
    // size of 35 x 15. Both are then moved by (10, 5), so the lowest corner comes to (0, 0) and
    // their distance stays the same.
    kvNodeUtils::LayoutAndSizeMenuItem(item);
    EXPECT_EQ(item->getContentSize(), engine::Size(35, 15));
    EXPECT_EQ(a->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(b->getPosition(), engine::Vec2(25, 5));
}

class kvNodeUtilsPlacement : public ActionsFixture {};

TEST_F(kvNodeUtilsPlacement, PlacesInTheParentAndAddsOrphans) {
    engine::Node* parent = AddNode({0, 0}, {200, 100});
    engine::Node* child = engine::Node::create();
    // The child has no parent yet, so placing it also adds it, at half of 200 x 100.
    kvNodeUtils::PlaceAtCenter(parent, child);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getPosition(), engine::Vec2(100, 50));
    // The factors are fractions of the parent's size: 0.25 * 200 = 50 and 1 * 100 = 100. The child
    // already belongs to the parent and is only moved, hence the count of 1 below.
    kvNodeUtils::PlaceRelative(parent, child, {0.25f, 1});
    EXPECT_EQ(child->getPosition(), engine::Vec2(50, 100));
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(kvNodeUtilsPlacement, SafeRemoveOnlyFromARunningParent) {
    // Never entered, so it isn't running, and a child of it has to stay where it is.
    engine::RefPtr<engine::Node> offscreen(engine::Node::create());
    engine::Node* kept = Child(offscreen.get(), {}, {});
    kvNodeUtils::SafeRemoveFromParent(kept);
    EXPECT_EQ(kept->getParent(), offscreen.get());

    engine::Node* parent = AddNode();
    engine::Node* removed = Child(parent, {}, {});
    // The parent's reference goes with the removal; this one keeps the node valid for the checks
    // and for the second call.
    engine::RefPtr<engine::Node> hold(removed);
    kvNodeUtils::SafeRemoveFromParent(removed);
    EXPECT_EQ(removed->getParent(), nullptr);
    kvNodeUtils::SafeRemoveFromParent(removed); // no parent: nothing
}

TEST_F(kvNodeUtilsPlacement, IdentityDepthAndOpacity) {
    engine::Node* a = AddNode({5, 5});
    // Uneven on purpose, so that a reset of just one axis would be noticed.
    a->setScale(3, 2);
    engine::Node* b = Child(a, {}, {});
    engine::Node* c = Child(b, {}, {});
    kvNodeUtils::SetIdentity(a);
    EXPECT_EQ(a->getPosition(), engine::Vec2());
    EXPECT_EQ(a->getScaleX(), 1);
    EXPECT_EQ(a->getScaleY(), 1);
    EXPECT_EQ(kvNodeUtils::NodeDepth(c), 3); // scene, a, b
    // Covers the node it is called on as well as the levels below it.
    kvNodeUtils::SetOpacityRecursive(a, 40);
    for (engine::Node* n : {a, b, c}) {
        EXPECT_EQ(n->getOpacity(), 40);
    }
}

TEST_F(kvNodeUtilsPlacement, SideBySideCentresThePairOnTheirCommonX) {
    engine::Node* left = AddNode({100, 0}, {40, 10});
    engine::Node* right = AddNode({100, 0}, {20, 10});
    right->setScale(2); // 40 wide too
    // The pair is 40 + 10 + 40 = 90 wide and centred on x = 100, so it reaches from 55 to 145. The
    // scaled widths are what count: with the right node's unscaled 20, the left one would end at
    // 105 instead of 95.
    kvNodeUtils::Center2NodesSideBySide(left, right, 10, 0.5f);
    // The nodes are anchored on the edges that face each other, so their x positions mark the two
    // ends of the gap whatever their widths.
    EXPECT_EQ(left->getAnchorPoint(), engine::Vec2(1, 0.5f));
    EXPECT_EQ(right->getAnchorPoint(), engine::Vec2(0, 0.5f));
    // Equal widths: left ends 5 before 100, right starts 5 after.
    EXPECT_FLOAT_EQ(left->getPositionX(), 95);
    EXPECT_FLOAT_EQ(right->getPositionX(), 105);
}

TEST_F(kvNodeUtilsPlacement, ScaleXRelativeByContentOrByBox) {
    engine::Node* reference = AddNode({0, 0}, {300, 10});
    engine::Node* node = AddNode({0, 0}, {100, 10});
    // The target width is 0.5 * 300 = 150, and the node is 100 wide, which gives 1.5.
    kvNodeUtils::ScaleXRelative(reference, node, 0.5f, false, false);
    EXPECT_FLOAT_EQ(node->getScale(), 1.5f);
    engine::Node* holder = AddNode({0, 0}, {0, 0});
    Child(holder, {0, 0}, {50, 5});
    // The holder has no content size of its own. With the last argument true it is measured by the
    // box around its child, 50 wide, so the scale is 300 / 50 = 6.
    kvNodeUtils::ScaleXRelative(reference, holder, 1, false, true);
    EXPECT_FLOAT_EQ(holder->getScale(), 6);
    // Nothing to measure: the scale is kept rather than made infinite.
    engine::Node* empty = AddNode({0, 0}, {0, 0});
    kvNodeUtils::ScaleXRelative(reference, empty, 1, false, false);
    EXPECT_EQ(empty->getScale(), 1);
}

class kvNodeUtilsSearch : public ActionsFixture {};

TEST_F(kvNodeUtilsSearch, FindNodeIsPreOrderDepthFirst) {
    engine::Node* root = AddNode();
    root->setName("root");
    engine::Node* a = Child(root, {}, {}, 1, "a");
    Child(a, {}, {}, 2, "a1");
    // Has the tag searched for and lies higher in the tree than a1, but comes later in pre-order,
    // so the search ends before reaching it.
    Child(root, {}, {}, 2, "b");
    std::vector<std::string> visited;
    engine::Node* found = kvNodeUtils::FindNode(root, [&](engine::Node* n) {
        visited.push_back(n->getName());
        return n->getTag() == 2;
    });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getName(), "a1");
    // Lists the nodes in the order tested: a parent before its children, and nothing after the
    // first match.
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "a", "a1"}));
    EXPECT_EQ(kvNodeUtils::FindNode(root, [](engine::Node*) { return false; }), nullptr);
}

TEST_F(kvNodeUtilsSearch, ChildByTagPrefersDirectChildren) {
    engine::Node* root = AddNode();
    engine::Node* a = Child(root, {}, {}, 1, "a");
    Child(a, {}, {}, 5, "deep");
    Child(root, {}, {}, 5, "direct");
    // The node called deep comes first in depth-first order, yet direct wins: the direct children
    // are looked at before any deeper level.
    EXPECT_EQ(kvNodeUtils::GetChildByTagRecursively(5, root)->getName(), "direct");
    EXPECT_EQ(kvNodeUtils::GetChildByTagRecursively(5, a)->getName(), "deep");
    EXPECT_EQ(kvNodeUtils::GetChildByTagRecursively(9, root), nullptr);
}

TEST_F(kvNodeUtilsSearch, PointInNodeWithGrowthFactors) {
    engine::Node* node = AddNode({100, 100}, {20, 10});
    struct Case {
        engine::Vec2 point;
        float fx, fy;
        bool inside;
    };
    // The box runs from (100, 100) to (120, 110), with the lower edges inside and the upper ones
    // outside. A factor grows it around its centre, by half of the extra size on each side: 1.5 on
    // x gives 95 to 125, and 1.5 on y gives 97.5 to 112.5.
    const Case cases[] = {
        {{100, 100}, 1, 1, true},  // minimum corner counts
        {{120, 105}, 1, 1, false}, // maximum edge does not
        {{119.9f, 109.9f}, 1, 1, true}, {{95, 105}, 1, 1, false},
        {{95, 105}, 1.5f, 1, true},                                  // each side grows by 5 on x
        {{94, 105}, 1.5f, 1, false},    {{110, 111}, 1, 1.5f, true}, // 2.5 on y
        {{110, 113}, 1, 1.5f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvNodeUtils::IsPointInNode(c.point, node, c.fx, c.fy), c.inside)
            << c.point.x << "," << c.point.y << " factors " << c.fx << "," << c.fy;
    }
}

TEST_F(kvNodeUtilsSearch, ChildrenContainingPointSkipsUnnamedOnRequest) {
    engine::Node* root = AddNode({10, 10});
    Child(root, {0, 0}, {50, 50});
    Child(root, {0, 0}, {50, 50}, -1, "named");
    // Both children cover the point, so the unnamed one, added first, is returned until the flag
    // rules it out.
    EXPECT_EQ(kvNodeUtils::FindChildrenContainingPoint(root, {20, 20}, false)->getName(), "");
    EXPECT_EQ(kvNodeUtils::FindChildrenContainingPoint(root, {20, 20}, true)->getName(), "named");
    // The children reach from 10 to 60 once root's position is added. In root's own space (5, 5)
    // would be inside them, so the point is not taken in that space.
    EXPECT_EQ(kvNodeUtils::FindChildrenContainingPoint(root, {5, 5}, false), nullptr);
}

TEST(kvNodeUtilsConvert, OnlyLayoutableNodesConvert) {
    // There is no fixture and no scene here, so each node is kept alive by its own RefPtr.
    engine::RefPtr<engine::Node> node(engine::Node::create());
    EXPECT_EQ(kvNodeUtils::ConvertToLayoutable(node.get()), nullptr);
    EXPECT_EQ(kvNodeUtils::ConvertToLayoutable(nullptr), nullptr);
    engine::RefPtr<kvUILayoutableNode> layoutable(kvUILayoutableNode::create("l"));
    kvUILayoutable* converted = kvNodeUtils::ConvertToLayoutable(layoutable.get());
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetNode(), layoutable.get());
    engine::Rect box;
    EXPECT_TRUE(kvNodeUtils::GetLayoutedWorldBox(layoutable.get(), box));
    // The return value tells whether there was a layout to measure; a plain node gives false.
    EXPECT_FALSE(kvNodeUtils::GetLayoutedWorldBox(node.get(), box));
}

class kvNodeUtilsText : public ActionsFixture {};

TEST_F(kvNodeUtilsText, RectAndNodeDescriptions) {
    // Numbers are cut towards zero, so -2.5 prints as -2. The far corner is added up before it is
    // cut: 1.7 + 10.9 = 12.6 gives 12, where the cut values would give 11.
    EXPECT_EQ(kvNodeUtils::LogRect(engine::Rect(1.7f, -2.5f, 10.9f, 4)), "from (1,-2) to (12,1) (size=10,4)");
    engine::Node* parent = AddNode({10, 20});
    engine::Node* node = Child(parent, {1.25f, 2}, {30, 40}, 7, "hero");
    node->setOpacity(0xAB);
    node->setLocalZOrder(3);
    // After the class name come V for visible and the opacity in hex, 0xAB as ab. The third number
    // of pos is the z order. The world box adds the parent's (10, 20), so it starts at (11.25,
    // 22), and one decimal is printed.
    EXPECT_EQ(kvNodeUtils::GenerateNodeInfos(node),
              "hero:Node:Vab pos(1.2,2.0,3,2), piv(0.0, 0.0), cs(30.0,40.0), scale(1.0) "
              "(bbwrld:(11.2,22.0)->(41.2,62.0)size(30.0,40.0) tag(7)");
    node->setVisible(false);
    // A hidden node shows H and no opacity, although its opacity is still set.
    EXPECT_EQ(kvNodeUtils::GenerateNodeInfosShort(node), "hero:Node:H 1.2,2.0");
    engine::RefPtr<engine::Sprite> sprite(engine::Sprite::create());
    // The name comes without the engine namespace.
    EXPECT_EQ(kvNodeUtils::ClassName(sprite.get()), "Sprite");
}

TEST_F(kvNodeUtilsText, HierarchyHonoursDepthLimitsAndHiddenNodes) {
    engine::Node* root = AddNode();
    root->setName("r");
    engine::Node* a = Child(root, {}, {}, -1, "a");
    Child(a, {}, {}, -1, "a1");
    engine::Node* hidden = Child(root, {}, {}, -1, "h");
    Child(hidden, {}, {}, -1, "h1");
    hidden->setVisible(false);

    // Reduces each line to its indentation and name, so "  01 a:Node:V" becomes " a" and the tree
    // can be compared without positions and sizes.
    auto names = [](const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            // Relies on each line, the last one included, ending in a newline. Without it, find
            // gives npos, end + 1 wraps round to 0 and the walk starts again.
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            // Indentation, a space, the depth, a space, then the description.
            size_t digits = line.find_first_not_of(' ');
            size_t nameStart = line.find(' ', digits) + 1;
            // One of the leading spaces separates the depth from the indentation, hence digits -
            // 1. The name ends at the first colon.
            out.push_back(line.substr(0, digits - 1) + line.substr(nameStart, line.find(':') - nameStart));
            start = end + 1;
        }
        return out;
    };
    // h is hidden, and h1 disappears with it although h1 itself is visible.
    EXPECT_EQ(names(kvNodeUtils::LogHierarchy(root, DebugDrawMode::NONE, true)),
              (std::vector<std::string>{"r", " a", "  a1"}));
    EXPECT_TRUE(logs.contains(" 01 a:Node:V"));
    // Limits of -1 leave the depth open, and the last argument brings in the hidden node with its
    // subtree.
    EXPECT_EQ(names(kvNodeUtils::LogHierarchy(root, DebugDrawMode::NONE, false, -1, -1, true)),
              (std::vector<std::string>{"r", " a", "  a1", " h", "  h1"}));
    // Depth counts from the node passed in, not from the scene, so root is 0. Limits of 1 and 1
    // keep a, drop r and a1, and h is still left out as hidden.
    EXPECT_EQ(names(kvNodeUtils::LogHierarchy(root, DebugDrawMode::NONE, false, 1, 1)),
              (std::vector<std::string>{" a"}));
}

TEST_F(kvNodeUtilsText, HierarchyDrawsBoxesColouredByDepth) {
    engine::Node* root = AddNode({0, 0}, {10, 10});
    Child(root, {1, 1}, {2, 2});
    std::vector<kvNodeUtils::DebugBox> boxes;
    // The drawer outlasts the call that uses it and captures the local list by reference, so it is
    // taken out again before this test ends.
    kvNodeUtils::SetDebugDrawer([&](const kvNodeUtils::DebugBox& box) { boxes.push_back(box); });
    kvNodeUtils::LogHierarchy(root, DebugDrawMode::BOXES, false);
    kvNodeUtils::SetDebugDrawer(nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    // The parent is drawn first, in red for depth 0, and its child in green for depth 1.
    EXPECT_EQ(boxes[0].color, (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(boxes[1].color, (engine::Color3B{0, 255, 0}));
    EXPECT_EQ(boxes[1].box, engine::Rect(1, 1, 2, 2));
}

class kvNodeUtilsSprites : public ActionsFixture {};

TEST_F(kvNodeUtilsSprites, SubScale9StripsCutTheFrameIntoBands) {
    engine::Texture2D* texture = engine::Texture2D::create(engine::Surface(64, 64, engine::Color4B()));
    engine::SpriteFrame* frame = engine::SpriteFrame::create(texture, engine::Rect(8, 4, 30, 20));
    const engine::Rect insets(5, 6, 20, 8); // bands of 6, 8 and 6 rows
    struct Case {
        kvUIPosition position;
        engine::Rect rect;
        engine::Rect insets;
    };
    // The bands stack downwards from the frame's y of 4: 6 rows from 4, 8 rows from 10 and 6 rows
    // from 18. Only the middle band keeps a stretchable height, 8. The top one is all fixed rows,
    // so its inset starts at 6 with height 0, and the bottom one starts at 0 with height 0.
    const Case cases[] = {
        {TOP, engine::Rect(8, 4, 30, 6), engine::Rect(5, 6, 20, 0)},
        {MIDDLE, engine::Rect(8, 10, 30, 8), engine::Rect(5, 0, 20, 8)},
        {BOTTOM, engine::Rect(8, 18, 30, 6), engine::Rect(5, 0, 20, 0)},
    };
    for (const Case& c : cases) {
        engine::Scale9Sprite* strip = kvNodeUtils::GenSubScale9Sprite(frame, insets, c.position);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getSpriteFrame()->getRect(), c.rect) << c.position;
        // The strip counts as a complete picture of its own size, not as a trimmed part of the 30
        // x 20 frame.
        EXPECT_EQ(strip->getSpriteFrame()->getOriginalSize(), c.rect.size) << c.position;
        EXPECT_EQ(strip->getCapInsets(), c.insets) << c.position;
    }
    // The source frame is left alone.
    EXPECT_EQ(frame->getRect(), engine::Rect(8, 4, 30, 20));
    // A position that is none of the three falls back to the whole frame and logs it, instead of
    // returning null.
    engine::Scale9Sprite* whole =
        kvNodeUtils::GenSubScale9Sprite(frame, insets, static_cast<kvUIPosition>(5));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getSpriteFrame()->getRect(), frame->getRect());
    EXPECT_TRUE(logs.contains("unknown kvUIPostion in getsubspriteframe"));
}

TEST_F(kvNodeUtilsSprites, BlankSpriteDithersBetweenTheColourAndItsVariant) {
    const engine::Color4B color(10, 200, 128, 255);
    // Each colour channel lies 45 from the original, up from 10 and down from 200 and 128, while
    // alpha stays the same.
    const engine::Color4B variant(55, 155, 83, 255);
    engine::Node* parent = AddNode();
    engine::Sprite* sprite = kvNodeUtils::CreateBlankSprite(8, 6, color, parent);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), parent);
    EXPECT_EQ(sprite->getContentSize(), engine::Size(8, 6));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint32_t texel = sprite->getTexture()->texel(x, y);
            // Either colour is accepted for each texel, so the test doesn't fix the pattern in
            // which they alternate.
            EXPECT_TRUE(texel == engine::packPixel(color) || texel == engine::packPixel(variant))
                << x << "," << y;
        }
    }
    // Has to come before the next call, whose odd width of 3 logs this very message. The odd size
    // is only reported: a sprite is still made.
    EXPECT_FALSE(logs.contains("coords should be HD"));
    EXPECT_NE(kvNodeUtils::CreateBlankSprite(3, 4, color), nullptr);
    EXPECT_TRUE(logs.contains("coords should be HD, multiple of 2"));
}

} // namespace

/*
 * Measures, places, scales and searches nodes in a tree. Single boxes start in the parent's space
 * and reach world space through BoxToWorld; the recursive box unites those of a subtree and feeds
 * both ScaleXRelative and LayoutAndSizeMenuItem. Nothing is cached, so a result holds only for the
 * positions and scales at the time of the call. Methods without a null test need valid nodes.
 */
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

#include <vector>

namespace {

engine::Rect RectFromCorners(const engine::Vec2& min, const engine::Vec2& max) {
    return engine::Rect(min, engine::Size(max.x - min.x, max.y - min.y));
}

// Converts two opposite corners only, which gives the exact box as long as the ancestors just move
// and scale by positive factors.
engine::Rect BoxToWorld(const engine::Node* node, const engine::Rect& box) {
    const engine::Node* parent = node->getParent();
    if (!parent) {
        return box;
    }
    engine::Vec2 min = parent->convertToWorldSpace(box.origin);
    engine::Vec2 max = parent->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
    return RectFromCorners(min, max);
}

bool HasArea(const engine::Rect& rect) {
    return rect.size.width != 0 || rect.size.height != 0;
}

float RecursiveWorldWidth(const engine::Node* node) {
    engine::Rect box;
    kvNodeUtils::ComputeBoundingBoxRecursively(node, box, true);
    return box.size.width;
}

} // namespace

engine::Node* kvNodeUtils::Node(const std::string& name) {
    engine::Node* node = engine::Node::create();
    node->setName(name);
    return node;
}

void kvNodeUtils::SetIdentity(engine::Node* node) {
    node->setPosition(engine::Vec2());
    node->setScale(1);
}

int kvNodeUtils::NodeDepth(const engine::Node* node) {
    int depth = 0;
    for (const engine::Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
        ++depth;
    }
    return depth;
}

engine::Rect kvNodeUtils::GetWorldBoundingBox(const engine::Node* node) {
    return BoxToWorld(node, node->getBoundingBox());
}

engine::Rect kvNodeUtils::GetWorldBoundingBoxSpriteFrame(const engine::Sprite* sprite) {
    engine::Rect box = sprite->getBoundingBox();
    const engine::SpriteFrame* frame = sprite->getSpriteFrame();
    if (frame) {
        // The offset shifts the centre of the box, and the frame's size is laid around it: centre
        // (50, 50), offset (4, -2) and a 20 by 10 frame give the origin (44, 43).
        engine::Vec2 centre(box.getMidX() + frame->getOffset().x, box.getMidY() + frame->getOffset().y);
        engine::Size size = frame->getRect().size;
        box = engine::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
    }
    return BoxToWorld(sprite, box);
}

void kvNodeUtils::ComputeBoundingBoxRecursively(const engine::Node* node, engine::Rect& rect, bool world) {
    if (!node) {
        return;
    }
    int tag = node->getTag();
    if (tag == TAG_BBOX_SKIP_TREE) {
        return;
    }
    if (tag != TAG_BBOX_IGNORE_MENU && tag != TAG_BBOX_IGNORE) {
        engine::Rect box = world ? GetWorldBoundingBox(node) : node->getBoundingBox();
        if (HasArea(box)) {
            // The first box replaces an empty rect, because a union with it would pull the point
            // (0, 0) into the result. A rect that already has a size on entry is extended, so
            // callers wanting a fresh box pass an empty one.
            rect = HasArea(rect) ? rect.unionWithRect(box) : box;
        }
    }
    for (const engine::Node* child : node->getChildren()) {
        ComputeBoundingBoxRecursively(child, rect, world);
    }
}

void kvNodeUtils::PlaceAtCenter(engine::Node* parent, engine::Node* child) {
    PlaceRelative(parent, child, engine::Vec2(0.5f, 0.5f));
}

void kvNodeUtils::PlaceRelative(engine::Node* parent, engine::Node* child, const engine::Vec2& relative) {
    const engine::Size& size = parent->getContentSize();
    child->setPosition(relative.x * size.width, relative.y * size.height);
    // A child that already has a parent stays under it, even if that is not the parent whose size
    // was used here.
    if (!child->getParent()) {
        parent->addChild(child);
    }
}

void kvNodeUtils::SafeRemoveFromParent(engine::Node* node) {
    if (node && node->getParent() && node->getParent()->isRunning()) {
        node->removeFromParent();
    }
}

void kvNodeUtils::SetOpacityRecursive(engine::Node* node, uint8_t opacity) {
    if (!node) {
        return;
    }
    // Set before the snapshot is taken, so that children rebuilt by the setter are the ones
    // visited.
    node->setOpacity(opacity);
    // A node's opacity setter may rebuild its children (labels re-lay out): walk a snapshot.
    std::vector<engine::RefPtr<engine::Node>> children(node->getChildren().begin(),
                                                       node->getChildren().end());
    for (const auto& child : children) {
        SetOpacityRecursive(child.get(), opacity);
    }
}

void kvNodeUtils::ScaleXRelative(const engine::Node* reference, engine::Node* node, float factor,
                                 bool referenceByBox, bool nodeByBox) {
    float referenceWidth =
        referenceByBox ? RecursiveWorldWidth(reference) : reference->getContentSize().width;
    float nodeWidth = nodeByBox ? RecursiveWorldWidth(node) : node->getContentSize().width;
    if (nodeWidth == 0) {
        // An empty node has no width to scale by; an infinite scale would wreck its subtree.
        engine::log("ScaleXRelative: node without width");
        return;
    }
    // Replaces the current scale on both axes: a reference 300 wide, a node 200 wide and a factor
    // of 0.5 give 0.75.
    node->setScale(referenceWidth / nodeWidth * factor);
}

void kvNodeUtils::LayoutAndSizeMenuItem(engine::Node* item) {
    engine::Rect box;
    ComputeBoundingBoxRecursively(item, box, false);
    item->setContentSize(box.size);
    for (engine::Node* child : item->getChildren()) {
        // The box was measured before any child moved. With an origin of (-10, 5) each child
        // shifts by (10, -5), which brings the corner of the union to (0, 0).
        child->setPosition(child->getPosition() - box.origin);
    }
}

void kvNodeUtils::Center2NodesSideBySide(engine::Node* left, engine::Node* right, float gap, float anchorY) {
    left->setAnchorPoint(engine::Vec2(1, anchorY));
    right->setAnchorPoint(engine::Vec2(0, anchorY));
    float wl = left->getContentSize().width * left->getScaleX();
    float wr = right->getContentSize().width * right->getScaleX();
    // With both nodes at x = 100, widths 60 and 20 and a gap of 10, left moves by 15 and covers 55
    // to 115, right moves by 25 and covers 125 to 145; the pair is centred on 100. The widths
    // include each node's own scale but not that of its ancestors.
    left->setPositionX(left->getPositionX() + (wl - wr - gap) / 2);
    right->setPositionX(right->getPositionX() + (wl - wr + gap) / 2);
}

engine::Node* kvNodeUtils::FindNode(engine::Node* root, const std::function<bool(engine::Node*)>& predicate) {
    if (!root) {
        return nullptr;
    }
    if (predicate(root)) {
        return root;
    }
    for (engine::Node* child : root->getChildren()) {
        if (engine::Node* found = FindNode(child, predicate)) {
            return found;
        }
    }
    return nullptr;
}

engine::Node* kvNodeUtils::GetChildByTagRecursively(int tag, engine::Node* node) {
    if (!node) {
        return nullptr;
    }
    // Direct children are tested before any descent, so one of them wins over a deeper match under
    // an earlier sibling. Further down, one child's subtree is searched to the end before the
    // next, so the match need not be the shallowest. The starting node's own tag is not tested.
    if (engine::Node* direct = node->getChildByTag(tag)) {
        return direct;
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = GetChildByTagRecursively(tag, child)) {
            return found;
        }
    }
    return nullptr;
}

bool kvNodeUtils::IsPointInNode(const engine::Vec2& worldPoint, const engine::Node* node, float factorX,
                                float factorY) {
    engine::Vec2 p = node->convertToNodeSpace(worldPoint);
    const engine::Size& size = node->getContentSize();
    // Margin added on each side, in the node's own units: a factor of 1.5 on a width of 100 gives
    // 25, so x hits from -25 up to but not including 125. A factor below 1 makes the margin
    // negative and shrinks the area.
    float growX = (factorX - 1) * size.width / 2;
    float growY = (factorY - 1) * size.height / 2;
    return p.x >= -growX && p.x < size.width + growX && p.y >= -growY && p.y < size.height + growY;
}

engine::Node* kvNodeUtils::FindChildrenContainingPoint(engine::Node* node, const engine::Vec2& worldPoint,
                                                       bool namedOnly) {
    // Where children overlap, the first in child order wins; visibility is not considered.
    for (engine::Node* child : node->getChildren()) {
        if (namedOnly && child->getName().empty()) {
            continue;
        }
        engine::Vec2 p = child->convertToNodeSpace(worldPoint);
        const engine::Size& size = child->getContentSize();
        if (p.x >= 0 && p.x < size.width && p.y >= 0 && p.y < size.height) {
            return child;
        }
    }
    return nullptr;
}

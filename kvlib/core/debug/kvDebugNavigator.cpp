/*
 * Walks a scene tree from a root and keeps one selected node in it. The moves start from
 * GetSelected, which first puts a selection that left the tree back on the root, and end in
 * Select, which refuses nodes outside it. Hit testing and the description share CanvasBox, which
 * works out where a node lands once positions are snapped.
 */
#include "kvlib/core/debug/kvDebugNavigator.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void kvDebugNavigator::SetRoot(engine::Node* root) {
    // Setting the same root again keeps the selection; a different one, null included, becomes the
    // selection itself.
    if (root == _root) return;
    _root = root;
    _selected = engine::RefPtr<engine::Node>(root);
}

bool kvDebugNavigator::_IsUnderRoot(const engine::Node* node) const {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (n == _root) return true;
    return false;
}

engine::Node* kvDebugNavigator::GetSelected() {
    // The counted reference keeps a removed node alive, so its parents can still be followed here.
    // With no root nothing passes the test and the result is null, which the moves check for.
    if (!_selected || !_IsUnderRoot(_selected.get())) _selected = engine::RefPtr<engine::Node>(_root);
    return _selected.get();
}

void kvDebugNavigator::Select(engine::Node* node) {
    if (node && _IsUnderRoot(node)) _selected = engine::RefPtr<engine::Node>(node);
}

bool kvDebugNavigator::_Shown(const engine::Node* node) const {
    return _showHidden || node->isVisible();
}

void kvDebugNavigator::Parent() {
    engine::Node* node = GetSelected();
    if (node && node != _root && node->getParent()) Select(node->getParent());
}

void kvDebugNavigator::FirstChild() {
    engine::Node* node = GetSelected();
    if (!node) return;
    for (engine::Node* child : node->getChildren())
        if (_Shown(child)) {
            Select(child);
            return;
        }
}

void kvDebugNavigator::Sibling(int direction) {
    engine::Node* node = GetSelected();
    if (!node || node == _root || !node->getParent()) return;
    const std::vector<engine::Node*>& siblings = node->getParent()->getChildren();
    const long count = static_cast<long>(siblings.size());
    const long at = std::find(siblings.begin(), siblings.end(), node) - siblings.begin();
    // Goes on in one direction until a shown sibling turns up, and stops short of a full turn, so
    // the selection stays when all the others are hidden.
    for (long step = 1; step < count; ++step) {
        // A C++ remainder keeps the sign of the dividend, hence the second one: with 4 siblings,
        // at 0 and direction -1, -1 % 4 is -1, and adding 4 gives 3, the last.
        engine::Node* next = siblings[static_cast<size_t>(((at + direction * step) % count + count) % count)];
        if (_Shown(next)) {
            Select(next);
            return;
        }
    }
}

engine::Rect kvDebugNavigator::CanvasBox(const engine::Node* node, const engine::Node* root) {
    // The snap walk floors every position under the root and anchors every node at its corner;
    // the root itself keeps its place (half a pixel in).
    engine::AffineTransform toCanvas = engine::AffineTransform::identity();
    for (const engine::Node* n = node; n; n = n->getParent()) {
        engine::AffineTransform local = n->getNodeToParentTransform();
        if (n != root) {
            const engine::Vec2 anchor = n->getAnchorPointInPoints();
            // Solves for the translation that puts the anchor on the floored position. Unrotated
            // at scale 1, x 10.7 with an anchor 8 points in gives 10 - 8 = 2.
            local.tx = std::floor(n->getPositionX()) - (local.a * anchor.x + local.c * anchor.y);
            local.ty = std::floor(n->getPositionY()) - (local.b * anchor.x + local.d * anchor.y);
        }
        toCanvas = toCanvas.then(local);
        if (n == root) {
            if (const engine::Node* parent = root->getParent())
                toCanvas = toCanvas.then(parent->getNodeToWorldTransform());
            break;
        }
    }
    const engine::Size size = node->getContentSize();
    const engine::Vec2 corners[4] = {toCanvas.apply({0, 0}), toCanvas.apply({size.width, 0}),
                                     toCanvas.apply({0, size.height}),
                                     toCanvas.apply({size.width, size.height})};
    // Rotation or mirroring can make any corner the lowest, so the box spans the extremes of all
    // four.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const engine::Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    // Pixel centres sit at whole + 0.5: the pixels whose centres the box holds.
    const float px0 = std::floor(x0), py0 = std::floor(y0);
    // Edges at 2.5 and 18.5 give origin 2 and width 16.
    return {px0, py0, std::max(0.0f, std::floor(x1) - px0), std::max(0.0f, std::floor(y1) - py0)};
}

engine::Node* kvDebugNavigator::_NodeAt(engine::Node* node, engine::Vec2 point) const {
    const std::vector<engine::Node*>& children = node->getChildren();
    // Children go first and in reverse, so what is drawn on top wins. They are not limited to this
    // node's box, so a child that sticks out, or one under a node without size, is still found. A
    // hidden node takes its whole subtree out of the search.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!_Shown(*it)) continue;
        if (engine::Node* found = _NodeAt(*it, point)) return found;
    }
    if (node == _root) return nullptr;
    const engine::Rect box = CanvasBox(node, _root);
    if (box.size.width <= 0 || box.size.height <= 0) return nullptr;
    // The right and top edges are excluded, so boxes side by side never both claim a pixel.
    if (point.x >= box.origin.x && point.x < box.origin.x + box.size.width && point.y >= box.origin.y &&
        point.y < box.origin.y + box.size.height)
        return node;
    return nullptr;
}

engine::Node* kvDebugNavigator::NodeAt(engine::Vec2 canvasPoint) const {
    return _root ? _NodeAt(_root, canvasPoint) : nullptr;
}

std::string kvDebugNavigator::NameOf(const engine::Node* node) {
    if (!node) return "-";
    return node->getName().empty() ? "(" + node->getClassName() + ")" : node->getName();
}

std::string kvDebugNavigator::PathOf(engine::Node* node) const {
    std::vector<std::string> names;
    // Names are collected from the node upward, then joined in reverse. A node outside the tree
    // gives the path from its topmost ancestor.
    for (engine::Node* n = node; n; n = n->getParent()) {
        names.push_back(NameOf(n));
        if (n == _root) break;
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += (path.empty() ? "" : " > ") + *it;
    return path;
}

std::vector<std::string> kvDebugNavigator::Describe(engine::Node* node) const {
    std::vector<std::string> lines;
    if (!node) return lines;
    char buf[160];
    lines.push_back("name: " + NameOf(node));
    lines.push_back("type: " + node->getClassName());
    const engine::Vec2 p = node->getPosition();
    const engine::Size s = node->getContentSize();
    const engine::Vec2 a = node->getAnchorPoint();
    std::snprintf(buf, sizeof buf, "position: %g, %g", p.x, p.y);
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "size: %g x %g", s.width, s.height);
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "anchor: %g, %g  z: %d", a.x, a.y, node->getLocalZOrder());
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "visible: %s  opacity: %d", node->isVisible() ? "yes" : "no",
                  node->getOpacity());
    lines.emplace_back(buf);
    const engine::Rect box = CanvasBox(node, _root);
    std::snprintf(buf, sizeof buf, "children: %zu  box: %g, %g, %g x %g", node->getChildrenCount(),
                  box.origin.x, box.origin.y, box.size.width, box.size.height);
    lines.emplace_back(buf);
    return lines;
}

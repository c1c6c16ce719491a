#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

// The node navigator's walk of the canvas tree: a selected node under a root, moved to its parent,
// first child or siblings in drawing order. Hidden nodes are passed over unless shown. A selection
// that leaves the tree falls back to the root.
class kvDebugNavigator {
  public:
    void SetRoot(engine::Node* root);
    engine::Node* GetRoot() const { return _root; }
    engine::Node* GetSelected();
    void Select(engine::Node* node);

    void SetShowHidden(bool show) { _showHidden = show; }
    bool GetShowHidden() const { return _showHidden; }

    void Parent();
    void FirstChild();
    // +1 the next sibling, -1 the previous one (wrapping around).
    void Sibling(int direction);
    // The deepest shown node whose box holds the canvas point, last drawn first; null when none.
    engine::Node* NodeAt(engine::Vec2 canvasPoint) const;

    // "main > ui > play": names (or class names) from the root down.
    std::string PathOf(engine::Node* node) const;
    // The lines the navigator shows for a node: name and type, position, size, anchor, z,
    // visibility, opacity, children.
    std::vector<std::string> Describe(engine::Node* node) const;
    // Canvas pixels the node covers as drawn: every position snapped down to a whole pixel.
    static engine::Rect CanvasBox(const engine::Node* node, const engine::Node* root);

    static std::string NameOf(const engine::Node* node);

  private:
    bool _Shown(const engine::Node* node) const;
    bool _IsUnderRoot(const engine::Node* node) const;
    engine::Node* _NodeAt(engine::Node* node, engine::Vec2 point) const;

    engine::Node* _root = nullptr;
    engine::RefPtr<engine::Node> _selected;
    bool _showHidden = false;
};

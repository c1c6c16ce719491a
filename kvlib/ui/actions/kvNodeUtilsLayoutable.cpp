/*
 * Converts nodes to the optional layoutable type and works out their laid-out box in world space.
 * A build without the kvUILayoutable header still gets both functions, which then answer null and
 * false.
 */
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/scene/Node.h"

#if __has_include("kvlib/ui/kvUILayoutable.h")
#include "kvlib/ui/kvUILayoutable.h"
#define KV_HAS_LAYOUTABLE 1
#else
#define KV_HAS_LAYOUTABLE 0
#endif

kvUILayoutable* kvNodeUtils::ConvertToLayoutable(engine::Node* node) {
#if KV_HAS_LAYOUTABLE
    return node ? dynamic_cast<kvUILayoutable*>(node) : nullptr;
#else
    (void)node;
    return nullptr;
#endif
}

bool kvNodeUtils::GetLayoutedWorldBox(const engine::Node* node, engine::Rect& box) {
#if KV_HAS_LAYOUTABLE
    auto* layoutable = ConvertToLayoutable(const_cast<engine::Node*>(node));
    if (!layoutable) {
        return false;
    }
    engine::Rect local = layoutable->ComputeLayoutedBBox();
    // The conversion above succeeded, so node is not null here. A node without a parent gets its
    // box back unconverted.
    const engine::Node* parent = node->getParent();
    if (parent) {
        engine::Vec2 min = parent->convertToWorldSpace(local.origin);
        engine::Vec2 max = parent->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
        local = engine::Rect(min, engine::Size(max.x - min.x, max.y - min.y));
    }
    box = local;
    return true;
#else
    (void)node;
    (void)box;
    return false;
#endif
}

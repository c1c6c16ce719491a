/*
 * Builds, copies and logs layout values; create hands every new layout to the autorelease pool, so
 * whoever keeps one must hold a reference.
 */
#include "kvlib/ui/kvUILayout.h"

#include "engine/core/Log.h"

#include <utility>

kvUILayout* kvUILayout::create(const std::string& name, engine::Vec2 position, engine::Vec2 pivot,
                               engine::Size idealSize, engine::Size maxSize, int32_t posType, uint8_t alpha) {
    kvUILayout* layout = new kvUILayout();
    layout->name = name;
    layout->position = position;
    layout->pivot = pivot;
    layout->idealSize = idealSize;
    layout->maxSize = maxSize;
    layout->posType = posType;
    layout->alpha = alpha;
    layout->autorelease();
    return layout;
}

// Goes through create, so changing the copy leaves this layout as it was.
kvUILayout* kvUILayout::Clone(const std::string& newName) const {
    return create(newName.empty() ? name : newName, position, pivot, idealSize, maxSize, posType, alpha);
}

// Changes this layout in place and returns it for chaining. If both orientations share the object,
// both see the swap; call it on a Clone to keep them apart.
kvUILayout* kvUILayout::InvertSizesXY() {
    std::swap(idealSize.width, idealSize.height);
    std::swap(maxSize.width, maxSize.height);
    return this;
}

void kvUILayout::Log() const {
    engine::log("Name: %s", name.c_str());
    engine::log("PosType: %d", posType);
    engine::log("Pos: %.1f %.1f", position.x, position.y);
    engine::log("Piv: %.1f %.1f", pivot.x, pivot.y);
    engine::log("IdealSize: %.1f %.1f", idealSize.width, idealSize.height);
    engine::log("MaxSize: %.1f %.1f", maxSize.width, maxSize.height);
    engine::log("Alpha: %d", alpha);
}

#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>

// Screen orientation a layout is filed under.
using kvOrientation = int32_t;
inline constexpr kvOrientation ORIENTATION_BOTH = 0; // only for adding or setting layouts
inline constexpr kvOrientation ORIENTATION_H = 1;    // screen wider than high
inline constexpr kvOrientation ORIENTATION_V = 2;

// Where a chosen point of a node's visible box goes, how large the box is and how opaque the
// node is, in screen-relative units. Reference counted; `create` returns it autoreleased.
class kvUILayout : public engine::Ref {
  public:
    // How the position is read; an absent bit means viewport units on that axis.
    enum PosType : int32_t {
        POS_X_HEIGHT_UNITS = 0x001,
        POS_Y_WIDTH_UNITS = 0x002,
        POS_Y_NODE_HEIGHTS_FROM_TOP = 0x004,
        POS_Y_NODE_HEIGHTS = 0x008,
        POS_X_NODE_WIDTHS = 0x010,
        POS_X_POINTS = 0x020,
        POS_X_POINTS_FROM_RIGHT = 0x040,
        POS_Y_POINTS_FROM_TOP = 0x080,
        POS_Y_POINTS = 0x100,
        POS_KEEP_X = 0x200,
        POS_KEEP_Y = 0x400,
        POS_ABSOLUTE = 0x800,
    };

    // The usual values for "no ideal size" and "no bound".
    static constexpr engine::Size NO_SIZE{-1, -1};

    static kvUILayout* create(const std::string& name, engine::Vec2 position, engine::Vec2 pivot,
                              engine::Size idealSize, engine::Size maxSize, int32_t posType = 0,
                              uint8_t alpha = 255);

    // A new autoreleased layout with the same values; an empty name keeps this one's.
    kvUILayout* Clone(const std::string& name = "") const;
    engine::Vec2 CenteredPivot() const { return pivot - engine::Vec2(0.5f, 0.5f); }
    // Swaps width and height of the ideal and the max size.
    kvUILayout* InvertSizesXY();
    void Log() const;

    bool Has(int32_t bits) const { return (posType & bits) != 0; }

    int32_t posType = 0;
    std::string name;
    engine::Vec2 position;
    engine::Vec2 pivot;
    engine::Size idealSize;
    engine::Size maxSize;
    uint8_t alpha = 255;

  private:
    kvUILayout() = default;
};

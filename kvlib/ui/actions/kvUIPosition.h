#pragma once

#include <cstdint>

// A vertical place: strips of a sprite frame, stacking of children, popup fixed nodes.
// In texture coordinates (y downwards) TOP is the first rows of the image.
enum kvUIPosition : int32_t {
    TOP = 0,
    MIDDLE = 1,
    BOTTOM = 2,
};

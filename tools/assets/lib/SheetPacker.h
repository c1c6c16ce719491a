#pragma once

#include <vector>

namespace assets {

struct PackedRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Shelf packing, tallest first, with transparent padding between rectangles. The page width is fixed;
// the height is the smallest power of two that holds every shelf. Returns the rectangles in input order.
struct PackResult {
    std::vector<PackedRect> rects;
    int width = 0;
    int height = 0;
};

PackResult PackRects(const std::vector<PackedRect>& sizes, int pageWidth, int padding);

} // namespace assets

/*
 * Lays rectangles out in rows (shelves) from left to right, sorting indices instead of the
 * rectangles so that each result stays at its input position.
 */
#include "tools/assets/lib/SheetPacker.h"

#include <algorithm>
#include <numeric>

namespace assets {

PackResult PackRects(const std::vector<PackedRect>& sizes, int pageWidth, int padding) {
    PackResult result;
    result.rects = sizes;
    // A rectangle too wide for the page widens it: 300 px with padding 1 needs 302.
    for (const PackedRect& r : sizes)
        pageWidth = std::max(pageWidth, r.w + 2 * padding);
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sizes[a].h != sizes[b].h ? sizes[a].h > sizes[b].h : sizes[a].w > sizes[b].w;
    });
    int x = padding, y = padding, shelf = 0;
    for (size_t i : order) {
        PackedRect& r = result.rects[i];
        if (x + r.w + padding > pageWidth) {
            y += shelf + padding;
            x = padding;
            shelf = 0;
        }
        r.x = x;
        r.y = y;
        x += r.w + padding;
        shelf = std::max(shelf, r.h);
    }
    // One shelf of height 10 with padding 1 uses 12, so the page becomes 16 high.
    const int used = y + shelf + padding;
    result.width = pageWidth;
    result.height = 1;
    while (result.height < used)
        result.height *= 2;
    return result;
}

} // namespace assets

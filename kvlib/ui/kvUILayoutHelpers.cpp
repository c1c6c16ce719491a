/*
 * Solves item width and centres from one equation: count items plus count + 1 gaps fill the
 * parent.
 */
#include "kvlib/ui/kvUILayoutHelpers.h"

// Parent 100, spacing 0.5, count 3: 100 / (4 * 0.5 + 3) = 20, gaps 10.
float kvUILayoutHelpers::ItemWidthDependingOnParentSizeForAlignmentWithSpacing(float parentSize,
                                                                               float spacing, int count) {
    float n = static_cast<float>(count);
    return parentSize / ((n + 1) * spacing + n);
}

// With those numbers the centres are 20, 50 and 80.
float kvUILayoutHelpers::ComputePositionOfAlignedItemsWithSpacing(float parentSize, float, float spacing,
                                                                  int count, int index) {
    float n = static_cast<float>(count);
    float i = static_cast<float>(index);
    return ((1 + spacing) * i + 0.5f + spacing) * parentSize / ((n + 1) * spacing + n);
}

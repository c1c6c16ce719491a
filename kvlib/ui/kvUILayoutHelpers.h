#pragma once

// Arithmetic for n items in a parent of size L with a spacing s given as a fraction of one
// item's width, the same spacing before the first item, between items and after the last.
class kvUILayoutHelpers {
  public:
    static float ItemWidthDependingOnParentSizeForAlignmentWithSpacing(float parentSize, float spacing,
                                                                       int count);
    // The centre of the item of that index (from 0). The second argument is not used.
    static float ComputePositionOfAlignedItemsWithSpacing(float parentSize, float unused, float spacing,
                                                          int count, int index);
};

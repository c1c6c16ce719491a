#pragma once

#include <cstdint>

class kvUILayoutableNode;

// Three stars in a row, the won ones bright: on the win popup and in the statistics.
struct StarsNode {
    static constexpr float STAR_SIZE = 7;
    static constexpr float GAP = 2;
    static constexpr const char* NAME = "stars";

    // A node named "stars" of STAR_SIZE height, its stars "star0" to "star2"; null without sprites.
    static kvUILayoutableNode* Create(int32_t stars);
};

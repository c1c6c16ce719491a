#pragma once

#include <cstdint>

class kvUILayoutableNode;

// Three stars in a row, the won ones bright: on the win popup and in the statistics.
struct StarsNode {
    static constexpr float STAR_SIZE = 7;
    static constexpr float GAP = 2;
    static constexpr const char* NAME = "stars";

    static constexpr const char* WON = "star_won";
    static constexpr const char* EMPTY = "star_empty";

    // A node named "stars" of STAR_SIZE height, its stars named WON or EMPTY; null without sprites.
    static kvUILayoutableNode* Create(int32_t stars);
};

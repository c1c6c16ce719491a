#pragma once

#include <cstdint>

// Stars of a won level: three for a win in par moves (the fewest the counts allow) without a hint,
// two within par + 2 without a hint, one for any other win.
struct StarRating {
    static constexpr int32_t MAX_STARS = 3;
    static constexpr int32_t TWO_STAR_SLACK = 2;

    // 0 for no win (moves below 0) or an unknown par (below 1).
    static int32_t For(int32_t moves, int32_t par, bool hinted);
};

/*
 * Checks from best to worst: with par 6 and no hint, 6 moves earn 3 stars, 8 earn 2 and 9 earn 1.
 */
#include "game/play/StarRating.h"

int32_t StarRating::For(int32_t moves, int32_t par, bool hinted) {
    if (moves < 0) return 0;
    if (hinted || par < 1) return 1;
    if (moves <= par) return MAX_STARS;
    if (moves <= par + TWO_STAR_SLACK) return 2;
    return 1;
}

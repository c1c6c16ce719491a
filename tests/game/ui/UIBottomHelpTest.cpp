// Where the "origin" / "target" line rests: under the strands, or between them for a long strand.
#include "game/dna/DNANode.h"
#include "game/ui/UI.h"

#include <gtest/gtest.h>

namespace {

TEST(UIBottomHelp, RestsUnderTheLowestRowTheStrandCanReachElseBetweenTheStrands) {
    struct Case {
        int32_t insertions, length;
        bool stacked;
        int32_t y;
    };
    // The strand node stands at y 52; rows go down 6 pixels each.
    const Case cases[] = {
        {0, 8, false, 15}, // the lowest of 8 rows is at -30: 52 - 30 - 7
        {3, 9, false, 3},  // 12 rows reach -42: 3 is still on screen
        {4, 9, true, 1},   // 13 rows reach -45: no room under them, so the words stand between
        {4, 12, true, 1},
        {1, 4, false, 18}, // a short strand leaves room: the line keeps to its highest place
        {0, 0, false, 18},
    };
    for (const Case& c : cases) {
        const UI::BottomHelpPlace place = UI::PlaceBottomHelp(52, c.insertions, c.length);
        EXPECT_EQ(place.stacked, c.stacked) << c.insertions << " + " << c.length;
        EXPECT_EQ(place.y, c.y) << c.insertions << " + " << c.length;
    }
    // It follows the strand node's height.
    EXPECT_EQ(UI::PlaceBottomHelp(62, 0, 8).y, 18);
    EXPECT_EQ(UI::PlaceBottomHelp(42, 0, 8).y, 5);
    const int32_t rows = 8;
    EXPECT_EQ(UI::PlaceBottomHelp(52, 0, rows).y, 52 + DNANode::GetY(rows, rows) - 7);
}

} // namespace

// Where the "origin" / "target" line rests under the strands.
#include "game/dna/DNANode.h"
#include "game/ui/UI.h"

#include <gtest/gtest.h>

namespace {

TEST(UIBottomHelp, RestsUnderTheLowestRowTheStrandCanReach) {
    struct Case {
        int32_t insertions, length;
        int32_t y;
    };
    // The strand node stands at y 52; rows go down 6 pixels each.
    const Case cases[] = {
        {0, 8, 15},  // the lowest of 8 rows is at -30: 52 - 30 - 7
        {3, 9, 3},   // 12 rows reach -42: 3 is still on screen
        {4, 9, -10}, // 13 rows reach -45: the line would leave the screen, so it goes off it
        {1, 4, 18},  // a short strand leaves room: the line keeps to its highest place
        {0, 0, 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::BottomHelpY(52, c.insertions, c.length), c.y) << c.insertions << " + " << c.length;
    // It follows the strand node's height.
    EXPECT_EQ(UI::BottomHelpY(62, 0, 8), 18);
    EXPECT_EQ(UI::BottomHelpY(42, 0, 8), 5);
    const int32_t rows = 8;
    EXPECT_EQ(UI::BottomHelpY(52, 0, rows), 52 + DNANode::GetY(rows, rows) - 7);
}

} // namespace

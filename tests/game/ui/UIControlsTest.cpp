/*
 * Checks small helpers of the play screen that need neither a window nor a game: the clock text,
 * the last position a mutation can take, the letters on offer, and which modes count as being in a
 * game. Results depend on the arguments alone.
 */
#include "game/ui/UI.h"

#include <gtest/gtest.h>

namespace {

TEST(UIChrono, ReadsWholeMinutesAndSeconds) {
    EXPECT_EQ(UI::FormatChrono(0), "0:00");
    EXPECT_EQ(UI::FormatChrono(59.9f), "0:59");
    EXPECT_EQ(UI::FormatChrono(60), "1:00");
    // An hour is 60 minutes, never 1:00:00.
    EXPECT_EQ(UI::FormatChrono(3600), "60:00");
    // 62 * 60 + 5 = 3725; fractions of a second are dropped, and a negative time reads as zero.
    EXPECT_EQ(UI::FormatChrono(3725), "62:05");
    EXPECT_EQ(UI::FormatChrono(-3), "0:00");
}

TEST(UIPositions, RangeDependsOnTheMutation) {
    EXPECT_EQ(UI::MaxPosition(Mutation::INS, 0), 0); // insertion on an empty strand: one gap
    EXPECT_EQ(UI::MaxPosition(Mutation::INS, 5), 5);
    EXPECT_EQ(UI::MaxPosition(Mutation::DEL, 5), 4);
    EXPECT_EQ(UI::MaxPosition(Mutation::SUB, 5), 4);
    // An inversion needs a letter to its right, so the last position is the length less 2.
    EXPECT_EQ(UI::MaxPosition(Mutation::INV, 2), 0);
    EXPECT_EQ(UI::MaxPosition(Mutation::INV, 5), 3);
}

TEST(UILetters, SubstitutionLeavesOutTheLetterInPlace) {
    const DNA strand = StringToDNA("GT");
    // The fixed order T, C, A, G is kept, less the letter in place.
    EXPECT_EQ(UI::OfferedLetters(Mutation::SUB, strand, 0), (std::vector<ACTG>{ACTG::T, ACTG::C, ACTG::A}));
    EXPECT_EQ(UI::OfferedLetters(Mutation::SUB, strand, 1), (std::vector<ACTG>{ACTG::C, ACTG::A, ACTG::G}));
}

TEST(UILetters, InsertionOffersAllFourInOrder) {
    EXPECT_EQ(UI::OfferedLetters(Mutation::INS, StringToDNA("GT"), 1),
              (std::vector<ACTG>{ACTG::T, ACTG::C, ACTG::A, ACTG::G}));
    EXPECT_EQ(UI::OfferedLetters(Mutation::INS, DNA{}, 0).size(), 4u);
}

TEST(UIModes, OnlyTheThreeMoveStepsAreInGame) {
    for (int mode = UI_MODE_MAIN_MENU; mode <= UI_MODE_GAME_OVER; ++mode)
        EXPECT_EQ(InGame(static_cast<UIMode>(mode)), mode >= 2 && mode <= 4) << mode;
}

} // namespace

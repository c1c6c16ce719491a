/*
 * Checks which moves a strand and a remaining budget allow, and the text form a move is written
 * in. The first test runs a table of moves against a four-letter strand and compares the fault
 * that comes back. The second sends moves through FormatMove and back through ParseMove, then
 * feeds ParseMove malformed text that it has to refuse.
 */
#include "game/puzzle/MoveRules.h"

#include <gtest/gtest.h>

using levels::Budget;
using levels::CheckMove;
using levels::Move;
using levels::MoveFault;
using levels::ParseMove;

TEST(MoveRules, CheckMoveRefusesSpentKindsPositionsAndUselessSubstitutions) {
    const DNA strand = StringToDNA("TCAG");
    // The second count is for deletions and the fourth for inversions: the SPENT rows below set
    // one of them to 0.
    const Budget one = Budget::Of(1, 1, 1, 1);
    struct Case {
        Move move;
        Budget remaining;
        MoveFault fault;
    } cases[] = {
        {{Mutation::INS, 4, ACTG::G}, one, MoveFault::NONE}, // appending is the last gap
        {{Mutation::INS, 5, ACTG::G}, one, MoveFault::POSITION},
        {{Mutation::DEL, 3}, one, MoveFault::NONE},
        {{Mutation::DEL, 4}, one, MoveFault::POSITION},
        {{Mutation::INV, 2}, one, MoveFault::NONE},
        {{Mutation::INV, 3}, one, MoveFault::POSITION},        // no letter after the last
        {{Mutation::SUB, 0, ACTG::T}, one, MoveFault::LETTER}, // T is already there
        {{Mutation::SUB, 0, ACTG::G}, one, MoveFault::NONE},
        {{Mutation::SUB, 0, static_cast<ACTG>(7)}, one, MoveFault::LETTER},
        {{Mutation::DEL, 0}, Budget::Of(1, 0, 1, 1), MoveFault::SPENT}, // spent before the position counts
        {{Mutation::INV, 9}, Budget::Of(1, 1, 1, 0), MoveFault::SPENT},
        {{static_cast<Mutation>(9), 0}, one, MoveFault::SPENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMove(strand, c.move, c.remaining), c.fault) << levels::FormatMove(c.move);
    // An inversion needs a right-hand neighbour, so a single letter has no position for it, not
    // even 0.
    EXPECT_EQ(CheckMove(StringToDNA("T"), {Mutation::INV, 0}, one), MoveFault::POSITION);
    EXPECT_EQ(CheckMove(DNA{}, {Mutation::SUB, 0, ACTG::A}, one), MoveFault::POSITION);
}

TEST(MoveRules, ParseMoveReadsWhatFormatMoveWritesAndNothingElse) {
    for (const Move& move : {Move{Mutation::INS, 0, ACTG::C}, Move{Mutation::DEL, 4},
                             Move{Mutation::SUB, 12, ACTG::G}, Move{Mutation::INV, 3}}) {
        const std::optional<Move> read = ParseMove(levels::FormatMove(move));
        ASSERT_TRUE(read) << levels::FormatMove(move);
        EXPECT_EQ(read->kind, move.kind);
        EXPECT_EQ(read->pos, move.pos);
        // The text of a deletion or an inversion holds no letter, so there is none to compare.
        if (move.kind == Mutation::INS || move.kind == Mutation::SUB) EXPECT_EQ(read->letter, move.letter);
    }
    // The form is exact: one space, capital letters, no sign, no leading zero, nothing after the
    // end.
    for (const char* bad : {"", "ins 0", "ins 0 X", "ins 0 c", "del 4 C", "inv", "inv -1", "inv +1", "del 04",
                            "del  4", "del 4 ", "mov 1", "INS 0 C", "del 99999999999", "sub 1 CG"})
        EXPECT_FALSE(ParseMove(bad)) << '"' << bad << '"';
}

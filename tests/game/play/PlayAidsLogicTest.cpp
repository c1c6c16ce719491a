// The pieces under undo, hints and stars: the history of moves, the hint's search and the stars
// a win earns.
#include "game/play/HintFinder.h"
#include "game/play/MoveHistory.h"
#include "game/play/StarRating.h"

#include "game/puzzle/LevelAnalysis.h"
#include "game/puzzle/Move.h"
#include "game/puzzle/Mutation.h"

#include <gtest/gtest.h>

#include <string>

using levels::Budget;

TEST(MoveHistory, TakesMovesBackInReverseOrderDownToTheStart) {
    MoveHistory history;
    DNA strand = StringToDNA("ACGT");
    const DNA start = strand;
    const struct {
        Mutation kind;
        uint32_t pos;
        ACTG letter;
    } moves[] = {{Mutation::INS, 4, ACTG::A}, {Mutation::SUB, 0, ACTG::G}, {Mutation::INV, 1, ACTG::T}};
    // Keeps the strand as it stood before each move, to hold against the entries popped later.
    std::vector<DNA> seen;
    for (const auto& move : moves) {
        seen.push_back(strand);
        history.Push(strand, move.kind);
        Mutate(strand, move.kind, move.pos, move.letter);
    }
    // ACGT becomes ACGTA with the insertion at 4, GCGTA with the substitution at 0, and GGCTA when
    // the inversion swaps positions 1 and 2; the T passed with the inversion leaves no trace.
    EXPECT_EQ(DNAToString(strand), "GGCTA");
    // The index is unsigned, so it is compared before it is decremented: the body sees 2, 1 and 0,
    // and the loop ends there.
    for (size_t i = seen.size(); i-- > 0;) {
        std::optional<MoveHistory::Entry> last = history.Pop();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->before, seen[i]);
        EXPECT_EQ(last->mutation, moves[i].kind);
    }
    EXPECT_TRUE(history.Empty());
    EXPECT_FALSE(history.Pop());
    EXPECT_EQ(seen.front(), start);
}

TEST(StarRating, FollowsParAndTheHint) {
    // With par 4, four moves earn 3 stars, five and six earn 2, and seven earn 1; par 1 has the
    // same limit of two moves over. A hint cuts a win at par to 1 star, and a negative move count
    // earns 0.
    const struct {
        int32_t moves, par;
        bool hinted;
        int32_t stars;
    } cases[] = {
        {4, 4, false, 3}, {5, 4, false, 2}, {6, 4, false, 2}, {7, 4, false, 1}, {4, 4, true, 1},
        {1, 1, false, 3}, {3, 1, false, 2}, {4, 1, false, 1}, {5, 0, false, 1}, {-1, 4, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StarRating::For(c.moves, c.par, c.hinted), c.stars)
            << c.moves << " moves, par " << c.par << (c.hinted ? ", hinted" : "");
}

// Each hint followed in turn reaches the target in exactly the moves the analysis proves fewest.
TEST(HintFinder, FollowingHintsIsAShortestWay) {
    const struct {
        const char *left, *right;
        Budget budget;
    } levels[] = {
        {"ACGT", "ACGTA", Budget::Of(2, 0, 0, 0)},        {"CATGAC", "CATAGC", Budget::Of(0, 0, 0, 1)},
        {"TTACG", "ACGTT", Budget::Of(1, 1, 1, 2)},       {"GATTACA", "CATTAG", Budget::Of(1, 2, 2, 1)},
        {"ACGTACGT", "TGCATGCA", Budget::Of(2, 2, 3, 3)},
    };
    for (const auto& level : levels) {
        const DNA target = StringToDNA(level.right);
        const levels::LevelMetrics metrics =
            levels::AnalyzeLevel(StringToDNA(level.left), target, level.budget);
        ASSERT_TRUE(metrics.solvable) << level.left;
        DNA strand = StringToDNA(level.left);
        Budget left = level.budget;
        int32_t moves = 0;
        // A dead end stops the loop as well as a solved strand, so the strand and the move count
        // are checked after it.
        for (Hint hint = HintFinder::Find(strand, target, left); hint.kind == Hint::Kind::MOVE;
             hint = HintFinder::Find(strand, target, left)) {
            // The distance a hint reports must shrink by one with each move made: for a shortest
            // way of 3 it reads 3, 2, 1.
            EXPECT_EQ(hint.movesLeft, metrics.shortest - moves) << level.left;
            ASSERT_GT(left[hint.move.kind], 0);
            Mutate(strand, hint.move.kind, hint.move.pos, hint.move.letter);
            --left[hint.move.kind];
            ASSERT_LE(++moves, metrics.shortest) << level.left;
        }
        EXPECT_EQ(strand, target) << level.left;
        EXPECT_EQ(moves, metrics.shortest) << level.left;
        EXPECT_EQ(HintFinder::Find(strand, target, left).kind, Hint::Kind::SOLVED);
        // Starts again from the level's own strand and full budget, because the loop has changed
        // strand and left.
        EXPECT_EQ(HintFinder::ShortestWay(StringToDNA(level.left), target, level.budget).size(),
                  static_cast<size_t>(metrics.shortest));
    }
}

TEST(HintFinder, SaysWhenTheCountsLeftCannotReachTheTarget) {
    // One substitution left, two letters wrong.
    EXPECT_EQ(HintFinder::Find(StringToDNA("AAAA"), StringToDNA("AACC"), Budget::Of(0, 0, 1, 0)).kind,
              Hint::Kind::DEAD_END);
    // Nothing left at all.
    EXPECT_EQ(HintFinder::Find(StringToDNA("ACGT"), StringToDNA("ACG"), Budget::Of(0, 0, 0, 0)).kind,
              Hint::Kind::DEAD_END);
    // An unreachable target comes back as an empty list, the counterpart of DEAD_END.
    EXPECT_TRUE(
        HintFinder::ShortestWay(StringToDNA("AAAA"), StringToDNA("AACC"), Budget::Of(0, 0, 1, 0)).empty());
}

#include "game/puzzle/LevelAnalysis.h"
#include "game/puzzle/LevelGenerator.h"
#include "game/puzzle/Solver.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace levels {
namespace {

TEST(LevelAnalysis, FiguresOfSmallLevels) {
    struct Case {
        const char* left;
        const char* right;
        Budget budget;
        int32_t shortest;
        int32_t unrestricted;
        uint64_t solutions;
        double greedy;
        bool order;
    };
    const Case cases[] = {
        // Swap, then insert between: one way, and only that order.
        {"CA", "AGC", Budget::Of(1, 0, 0, 1), 2, 2, 1, 1.0 / 6, true},
        // Delete then insert, or insert then delete.
        {"ATTT", "TTTA", Budget::Of(1, 1, 0, 2), 2, 2, 2, 1.0, false},
        // Swaps only: nothing looks closer at first, so the greedy player never wins.
        {"ATTT", "TTTA", Budget::Of(0, 0, 0, 3), 3, 2, 1, 0.0, false},
        // Three moves look closer; only the swap leaves something that still wins.
        {"AT", "TA", Budget::Of(0, 0, 1, 1), 1, 1, 1, 1.0 / 3, false},
        {"TCGT", "TCAT", Budget::Of(0, 0, 1, 0), 1, 1, 1, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " -> " + c.right);
        const LevelMetrics m = AnalyzeLevel(StringToDNA(c.left), StringToDNA(c.right), c.budget);
        ASSERT_TRUE(m.solvable);
        EXPECT_EQ(m.shortest, c.shortest);
        EXPECT_EQ(m.unrestricted, c.unrestricted);
        EXPECT_EQ(m.slack, c.budget.Total() - c.shortest);
        EXPECT_EQ(m.solutions, c.solutions);
        EXPECT_FALSE(m.manySolutions);
        EXPECT_NEAR(m.greedyWins, c.greedy, 1e-9);
        EXPECT_EQ(m.needsOrder, c.order);
        EXPECT_EQ(static_cast<int32_t>(m.solution.size()), c.shortest);
    }
}

TEST(LevelAnalysis, AProvedSolutionGivesTheSameFigures) {
    // Generated levels of a few ideas, measured both ways: the figures must not depend on which
    // shortest solution the caller brings or on the count's own way of remembering states.
    LevelGenerator generator(11);
    int32_t compared = 0;
    for (const char* idea : {"two", "three", "detour", "mixed"}) {
        for (const Candidate& c : generator.Generate(idea, 7, 4)) {
            SCOPED_TRACE(DNAToString(c.left) + " -> " + DNAToString(c.right));
            const LevelMetrics full = AnalyzeLevel(c.left, c.right, c.budget);
            if (full.manySolutions) continue;
            const SolveResult other = Solver::Solve(c.left, c.right, c.budget);
            ASSERT_EQ(other.status, SolveStatus::SOLVED);
            const LevelMetrics proved = AnalyzeSolvedLevel(c.left, c.right, c.budget, other.moves,
                                                           -std::numeric_limits<double>::infinity(), 100000);
            EXPECT_FALSE(proved.manySolutions);
            EXPECT_EQ(proved.shortest, full.shortest);
            EXPECT_EQ(proved.slack, full.slack);
            EXPECT_EQ(proved.solutions, full.solutions);
            EXPECT_EQ(proved.greedyWins, full.greedyWins);
            EXPECT_EQ(proved.needsOrder, full.needsOrder);
            EXPECT_EQ(proved.score, full.score);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

TEST(LevelAnalysis, AProvedLevelOutOfStatesHasNoExactScore) {
    // Two ways (delete then insert, or insert then delete) and a greedy player with choices.
    const DNA left = StringToDNA("ATTT"), right = StringToDNA("TTTA");
    const Budget budget = Budget::Of(1, 1, 0, 2);
    const SolveResult solved = Solver::Solve(left, right, budget);
    ASSERT_EQ(solved.status, SolveStatus::SOLVED);
    const double anyScore = -std::numeric_limits<double>::infinity();
    const LevelMetrics roomy = AnalyzeSolvedLevel(left, right, budget, solved.moves, anyScore, 1000);
    EXPECT_FALSE(roomy.manySolutions);
    EXPECT_EQ(roomy.solutions, 2u);
    const LevelMetrics tight = AnalyzeSolvedLevel(left, right, budget, solved.moves, anyScore, 1);
    EXPECT_TRUE(tight.manySolutions);
    // Above any score it can reach, nothing is counted.
    const LevelMetrics high = AnalyzeSolvedLevel(left, right, budget, solved.moves, 100, 1000);
    EXPECT_FALSE(high.counted);
    EXPECT_EQ(high.solutions, 0u);
}

TEST(LevelAnalysis, UnsolvableLevelHasNoFigures) {
    const LevelMetrics m = AnalyzeLevel(StringToDNA("ATTT"), StringToDNA("TTTA"), Budget::Of(0, 0, 0, 2));
    EXPECT_FALSE(m.solvable);
    EXPECT_EQ(m.shortest, -1);
    EXPECT_EQ(m.Summary(), "unsolvable");
}

TEST(LevelAnalysis, DistinctMovesSkipRepeatsInsideRuns) {
    // "AAC": inserting an A before index 0, 1 or 2 gives the same strand, so only one is listed.
    const std::vector<Move> moves = DistinctMoves(StringToDNA("AAC"), Budget::Of(1, 1, 0, 1));
    std::set<std::string> strands;
    for (const Move& move : moves) {
        DNA dna = StringToDNA("AAC");
        ASSERT_TRUE(ApplyMoves(dna, {move}));
        EXPECT_TRUE(strands.insert(MutationShortId(move.kind) + DNAToString(dna)).second) << FormatMove(move);
    }
    // 4 gaps x 4 letters less the 3 that repeat the letter before the gap; deletions of the first A
    // and of the C; the one swap of different letters.
    EXPECT_EQ(moves.size(), 13u + 2u + 1u);
}

TEST(LevelGenerator, CandidatesKeepTheirIdea) {
    for (const std::string& idea : LevelGenerator::Ideas()) {
        SCOPED_TRACE(idea);
        LevelGenerator generator(7);
        const std::vector<Candidate> candidates = generator.Generate(idea, 7, 3);
        EXPECT_FALSE(candidates.empty());
        for (const Candidate& c : candidates) {
            SCOPED_TRACE(DNAToString(c.left) + " -> " + DNAToString(c.right));
            EXPECT_EQ(c.idea, idea);
            EXPECT_NE(c.left, c.right);
            EXPECT_LE(c.left.size() + static_cast<size_t>(c.budget[Mutation::INS]), 16u);
            const SolveResult solved = Solver::Solve(c.left, c.right, c.budget);
            ASSERT_EQ(solved.status, SolveStatus::SOLVED);
            EXPECT_EQ(static_cast<int32_t>(solved.moves.size()), c.metrics.shortest);
            if (idea == "movefar") {
                EXPECT_EQ(CountMoves(c.metrics.solution)[Mutation::INV], 0);
            }
            if (idea == "order") {
                EXPECT_TRUE(c.metrics.needsOrder);
            }
            if (idea == "order" || idea == "trap" || idea == "swap" || idea == "mixed") {
                EXPECT_EQ(c.metrics.slack, 0);
            }
            if (idea == "trap") {
                EXPECT_LE(c.metrics.greedyWins, 0.35);
            }
            if (idea == "detour") {
                EXPECT_GT(c.metrics.shortest, c.metrics.unrestricted);
            }
        }
    }
    EXPECT_TRUE(LevelGenerator(1).Generate("no such idea", 7, 3).empty());
}

} // namespace
} // namespace levels

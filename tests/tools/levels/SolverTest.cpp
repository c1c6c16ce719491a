/*
 * Tests the puzzle solver against two independent answers: tables of known lengths, and slow
 * searches written here that reach the same results by plain enumeration. The one-move neighbours
 * of a strand feed both a breadth-first search, which gives the shortest length, and a recursive
 * walk, which gives the number of shortest solutions. A returned solution is replayed move by move
 * and its counts compared with the budget, so a right length with wrong moves still fails. Random
 * levels come from fixed seeds, and the remaining tests cover node and state limits, refused input
 * and the largest strands accepted.
 */
#include "game/puzzle/Solver.h"
#include "game/puzzle/EditDistances.h"

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <random>
#include <set>
#include <unordered_set>

namespace levels {
namespace {

// Every strand one move away, with the move's kind.
std::vector<std::pair<Mutation, DNA>> Neighbours(const DNA& dna) {
    // The list can repeat a strand, and it includes substitutions that put back the same letter.
    // ReferenceLength drops these through its seen set, ReferenceCount through a std::set and a
    // comparison with the current strand.
    std::vector<std::pair<Mutation, DNA>> out;
    // The loop goes one past the last letter because an insertion may also go at the end. The
    // other kinds need an existing letter and are guarded separately. For an empty strand only the
    // insertions at 0 remain.
    for (uint32_t p = 0; p <= dna.size(); ++p) {
        for (int32_t c = 0; c < ACTG_COUNT; ++c) {
            DNA next = dna;
            Mutate(next, Mutation::INS, p, static_cast<ACTG>(c));
            out.emplace_back(Mutation::INS, next);
            if (p < dna.size()) {
                // The insertion has changed next, so it must start again from dna before the
                // substitution.
                next = dna;
                Mutate(next, Mutation::SUB, p, static_cast<ACTG>(c));
                out.emplace_back(Mutation::SUB, next);
            }
        }
        if (p < dna.size()) {
            DNA next = dna;
            // A deletion has no letter to give; T merely fills the argument, as it does for the
            // inversion below.
            Mutate(next, Mutation::DEL, p, ACTG::T);
            out.emplace_back(Mutation::DEL, next);
        }
        // An inversion swaps p with p + 1, so both must exist. Written as p + 1 < size, the test
        // also holds for an empty strand, where size - 1 would wrap around to a huge unsigned
        // number.
        if (p + 1 < dna.size()) {
            DNA next = dna;
            Mutate(next, Mutation::INV, p, ACTG::T);
            out.emplace_back(Mutation::INV, next);
        }
    }
    return out;
}

// Breadth-first search over (strand, counts used): slow but plainly right. -1 when unsolvable.
int32_t ReferenceLength(const DNA& start, const DNA& target, const Budget& budget) {
    using State = std::pair<DNA, Budget>;
    // The counts are part of the key because the same strand reached with different spending is a
    // different state: one may still afford the move that the other has used up. Each count adds
    // exactly one character, so two different states never share a key.
    std::unordered_set<std::string> seen;
    auto mark = [&](const State& s) {
        std::string key = DNAToString(s.first) + ":";
        for (int32_t used : s.second.counts)
            key += static_cast<char>('0' + used);
        return seen.insert(key).second;
    };
    std::queue<std::pair<State, int32_t>> queue;
    queue.push({{start, Budget{}}, 0});
    mark({start, Budget{}});
    // The queue hands out states in order of length, so the first time the target comes out its
    // length is the shortest. Each move spends one from a finite budget, so the search ends even
    // when there is no solution.
    while (!queue.empty()) {
        // The pair is copied, not bound by reference, since pop destroys the front element.
        auto [state, length] = queue.front();
        queue.pop();
        if (state.first == target) return length;
        for (auto& [kind, next] : Neighbours(state.first)) {
            // Each neighbour gets its own copy of the counts, so a move refused by the budget
            // leaves its siblings untouched.
            Budget used = state.second;
            if (++used[kind] > budget[kind]) continue;
            State child{next, used};
            if (mark(child)) queue.push({child, length + 1});
        }
    }
    return -1;
}

// Replays the moves from start and checks that they end at target within each count. It does not
// check the length, which the callers compare themselves. A failed ASSERT leaves only this
// function, so the caller carries on with its own checks.
void ExpectValidSolution(const DNA& start, const DNA& target, const Budget& budget,
                         const SolveResult& result) {
    ASSERT_EQ(result.status, SolveStatus::SOLVED);
    DNA dna = start;
    ASSERT_TRUE(ApplyMoves(dna, result.moves));
    EXPECT_EQ(DNAToString(dna), DNAToString(target));
    const Budget used = CountMoves(result.moves);
    for (size_t k = 0; k < used.counts.size(); ++k)
        EXPECT_LE(used.counts[k], budget.counts[k]) << k;
}

// Distinct sequences of strands of exactly moves moves from dna to target within the counts: every
// path through the one-move neighbours, plainly enumerated.
uint64_t ReferenceCount(const DNA& dna, const DNA& target, Budget left, int32_t moves) {
    // Only a path that uses up exactly the given number of moves counts. Callers pass the shortest
    // length, so no path can have met the target earlier.
    if (moves == 0) return dna == target ? 1 : 0;
    const std::vector<std::pair<Mutation, DNA>> all = Neighbours(dna);
    // The set makes different positions with the same result one step. From "TTTT" a T can go in
    // at five places, yet all give "TTTTT", which counts once.
    const std::set<std::pair<Mutation, DNA>> next(all.begin(), all.end());
    uint64_t total = 0;
    for (const auto& [kind, strand] : next) {
        // A substitution by the same letter, or a swap of two equal letters, changes nothing and
        // is not a step.
        if (left[kind] == 0 || strand == dna) continue;
        // The count is taken for the recursion and given back afterwards, so the next neighbour
        // sees the same budget as this one did.
        --left[kind];
        total += ReferenceCount(strand, target, left, moves - 1);
        ++left[kind];
    }
    return total;
}

// One row of a table. Budget::Of takes its counts in the order insertions, deletions,
// substitutions, inversions.
struct Case {
    const char* start;
    const char* target;
    Budget budget;
    int32_t length; // -1: unsolvable
};

// Each row is solved freely, then with the length capped at the known answer, then capped one
// below it. For "CA" to "AGC" a swap gives "AC" and an insertion "AGC", two moves. Without swaps
// it takes three, for instance "ACA", "AGA", "AGC".
TEST(Solver, TrickyCasesAgainstKnownLengths) {
    const Case cases[] = {
        {"CA", "AGC", Budget::Of(1, 1, 1, 1), 2}, // swap, then insert between the swapped letters
        {"CA", "AGC", Budget::Of(1, 0, 0, 1), 2},
        {"CA", "AGC", Budget::Of(3, 3, 3, 0), 3},
        {"ATTT", "TTTA", Budget::Of(1, 1, 0, 3), 2}, // move A by deletion and insertion
        {"ATTT", "TTTA", Budget::Of(0, 0, 0, 3), 3}, // swaps only: three
        {"ATTT", "TTTA", Budget::Of(0, 0, 0, 2), -1},
        {"ATTT", "TTTA", Budget::Of(1, 0, 0, 8), 3}, // an insertion alone cannot help
        {"ATTT", "TTTA", Budget::Of(0, 0, 2, 0), 2},
        {"ACGT", "ACGT", Budget::Of(0, 0, 0, 0), 0},
        {"", "", Budget::Of(0, 0, 0, 0), 0},
        {"", "GATTACA", Budget::Of(7, 0, 0, 0), 7},
        {"", "GATTACA", Budget::Of(6, 8, 8, 8), -1},
        {"GATTACA", "", Budget::Of(0, 7, 0, 0), 7},
        {"AAAA", "CCCC", Budget::Of(8, 8, 3, 8),
         5}, // three substitutions, then one deletion and one insertion
        {"AAAA", "CCCC", Budget::Of(0, 0, 3, 8), -1}, // inversions never change letters
        {"ACGT", "TGCA", Budget::Of(0, 0, 0, 8), 6},  // reversal by swaps
        {"ACGT", "TGCA", Budget::Of(0, 0, 4, 0), 4},
        {"ACGT", "CGTA", Budget::Of(1, 1, 0, 0), 2}, // rotation
        {"ACGT", "CGTA", Budget::Of(0, 0, 4, 3), 3},
        {"ACGT", "CGTA", Budget::Of(0, 0, 2, 2), 4},
        {"ACGT", "CGTA", Budget::Of(0, 0, 1, 2), -1}, // a substitution would break the letter counts
        {"TTTT", "TTTTT", Budget::Of(1, 0, 0, 0), 1},
        {"TCAG", "TCAG", Budget::Of(8, 8, 8, 8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.target);
        const DNA start = StringToDNA(c.start), target = StringToDNA(c.target);
        const SolveResult result = Solver::Solve(start, target, c.budget);
        if (c.length < 0) {
            EXPECT_EQ(result.status, SolveStatus::UNSOLVABLE);
            EXPECT_TRUE(result.moves.empty());
        } else {
            ExpectValidSolution(start, target, c.budget, result);
            EXPECT_EQ(static_cast<int32_t>(result.moves.size()), c.length);
        }
        // The search by brute force stays affordable for small budgets.
        if (c.budget.Total() <= 10) {
            // This checks the table as well as the solver: a wrong length written above fails here
            // even if the solver agreed with it.
            EXPECT_EQ(ReferenceLength(start, target, c.budget), c.length);
        }
        // Stopped at the shortest length it finds the same; one move short it finds nothing.
        if (c.length >= 0) {
            const SolveResult within = Solver::SolveWithin(start, target, c.budget, c.length);
            ASSERT_EQ(within.status, SolveStatus::SOLVED);
            EXPECT_EQ(within.moves.size(), result.moves.size());
            // A length of zero has nothing shorter, and the guard keeps -1 from being passed as a
            // cap.
            if (c.length > 0) {
                const SolveResult shorter = Solver::SolveWithin(start, target, c.budget, c.length - 1);
                // UNSOLVABLE here means no solution within the given length, although the budget
                // itself allows one.
                EXPECT_EQ(shorter.status, SolveStatus::UNSOLVABLE);
                EXPECT_TRUE(shorter.moves.empty());
            }
        }
    }
}

// Compares 300 small levels with the breadth-first search. Strands have zero to four letters, so
// empty ones occur, and each count is at most two, which keeps the slow search quick and leaves
// some levels unsolvable.
TEST(Solver, MatchesBreadthFirstSearchOnRandomSmallLevels) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> letter(0, 3), length(0, 4), count(0, 2);
    auto strand = [&] {
        DNA dna(length(random));
        for (ACTG& l : dna)
            l = static_cast<ACTG>(letter(random));
        return dna;
    };
    for (int32_t round = 0; round < 300; ++round) {
        const DNA start = strand(), target = strand();
        const Budget budget = Budget::Of(count(random), count(random), count(random), count(random));
        // The trace spells out the whole level, so a failing round can be copied into a test of
        // its own without replaying the random draws.
        SCOPED_TRACE(DNAToString(start) + " -> " + DNAToString(target) + " ins=" +
                     std::to_string(budget[Mutation::INS]) + " del=" + std::to_string(budget[Mutation::DEL]) +
                     " sub=" + std::to_string(budget[Mutation::SUB]) +
                     " inv=" + std::to_string(budget[Mutation::INV]));
        const int32_t expected = ReferenceLength(start, target, budget);
        const SolveResult result = Solver::Solve(start, target, budget);
        const int32_t bound = Solver::LowerBound(start, target, budget);
        // Only solvable levels test the bound, since there is no shortest length to compare it
        // with otherwise.
        if (expected < 0) {
            EXPECT_EQ(result.status, SolveStatus::UNSOLVABLE);
        } else {
            ExpectValidSolution(start, target, budget, result);
            EXPECT_EQ(static_cast<int32_t>(result.moves.size()), expected);
            // The bound never overestimates.
            EXPECT_GE(bound, 0);
            EXPECT_LE(bound, expected);
        }
    }
}

// Takes the shortest length from Solve, then compares the solver's count with the plain
// enumeration. With two substitutions, "CC" reaches "AA" through "AC" or through "CA", which makes
// two solutions.
TEST(Solver, CountsShortestSolutionsAsTheEnumerationDoes) {
    std::mt19937 random(20261226);
    std::uniform_int_distribution<int32_t> letter(0, 3), length(1, 4), count(0, 2);
    auto strand = [&] {
        DNA dna(length(random));
        for (ACTG& l : dna)
            l = static_cast<ACTG>(letter(random));
        return dna;
    };
    int32_t withSeveral = 0;
    for (int32_t round = 0; round < 150; ++round) {
        const DNA start = strand(), target = strand();
        const Budget budget = Budget::Of(count(random), count(random), count(random), count(random));
        const SolveResult shortest = Solver::Solve(start, target, budget);
        // An unsolvable level has no shortest length to count at, so the round is skipped.
        if (shortest.status != SolveStatus::SOLVED) continue;
        const int32_t moves = static_cast<int32_t>(shortest.moves.size());
        SCOPED_TRACE(DNAToString(start) + " -> " + DNAToString(target) + " in " + std::to_string(moves));
        const uint64_t expected = ReferenceCount(start, target, budget, moves);
        const SolutionCount counted = Solver::CountSolutions(start, target, budget, moves, 100000);
        // The limit of 100000 states is meant to be out of reach here; an incomplete count could
        // not be compared for equality.
        EXPECT_TRUE(counted.complete);
        EXPECT_EQ(counted.solutions, expected);
        // One move fewer than the shortest has no solution at all.
        if (moves > 0) {
            EXPECT_EQ(Solver::CountSolutions(start, target, budget, moves - 1, 100000).solutions, 0u);
        }
        // Counts the levels with several solutions, because a solver that always answered one
        // would otherwise pass if every drawn level had just one.
        withSeveral += expected > 1 ? 1 : 0;
    }
    EXPECT_GT(withSeveral, 0) << "no level with more than one way: the table shows nothing";
}

TEST(Solver, GivesUpAtItsLimitsWithoutClaimingAnAnswer) {
    // Six moves with swaps taken away: many states to search and many ways to count.
    const DNA start = StringToDNA("ACGTTGCA"), target = StringToDNA("CATGGTAC");
    const Budget budget = Budget::Of(3, 3, 4, 0);
    // The unlimited run measures how many nodes the level needs, so the limits below follow the
    // solver instead of being fixed numbers. More than two nodes are required so that half of them
    // is a real limit.
    const SolveResult full = Solver::Solve(start, target, budget);
    ASSERT_EQ(full.status, SolveStatus::SOLVED);
    ASSERT_GT(full.nodes, 2u);

    // The length cap of 20 cannot bind, as the budget allows only 3 + 3 + 4 = 10 moves. Only the
    // node limit can stop this search.
    const SolveResult cut = Solver::SolveWithin(start, target, budget, 20, full.nodes / 2);
    EXPECT_EQ(cut.status, SolveStatus::GAVE_UP);
    EXPECT_TRUE(cut.moves.empty());
    // With room enough, the limit changes nothing.
    const SolveResult roomy = Solver::SolveWithin(start, target, budget, 20, full.nodes);
    EXPECT_EQ(roomy.status, SolveStatus::SOLVED);
    EXPECT_EQ(roomy.moves, full.moves);

    const int32_t moves = static_cast<int32_t>(full.moves.size());
    const SolutionCount all = Solver::CountSolutions(start, target, budget, moves, 1000000);
    ASSERT_TRUE(all.complete);
    ASSERT_GT(all.states, 2u);
    const SolutionCount part = Solver::CountSolutions(start, target, budget, moves, all.states / 2);
    EXPECT_FALSE(part.complete);
    // A count cut short may miss solutions but must not invent any, so it can only be a lower
    // figure.
    EXPECT_LE(part.solutions, all.solutions);
    EXPECT_LE(part.states, all.states / 2);
}

// Sixteen letters is the longest strand accepted. The first two levels would need just one
// deletion or insertion, yet they are refused for their length, and OUT_OF_RANGE keeps that apart
// from unsolvable. A negative count, one above MAX_COUNT and a letter value of 4 are refused the
// same way.
TEST(Solver, RefusesInputBeyondItsRange) {
    const DNA sixteen = StringToDNA("ACGTACGTACGTACGT");
    const DNA seventeen = StringToDNA("ACGTACGTACGTACGTA");
    EXPECT_EQ(Solver::Solve(seventeen, sixteen, Budget::Of(0, 1, 0, 0)).status, SolveStatus::OUT_OF_RANGE);
    EXPECT_EQ(Solver::Solve(sixteen, seventeen, Budget::Of(1, 0, 0, 0)).status, SolveStatus::OUT_OF_RANGE);
    EXPECT_EQ(Solver::Solve(sixteen, sixteen, Budget::Of(-1, 0, 0, 0)).status, SolveStatus::OUT_OF_RANGE);
    EXPECT_EQ(Solver::Solve(sixteen, sixteen, Budget::Of(0, 0, Solver::MAX_COUNT + 1, 0)).status,
              SolveStatus::OUT_OF_RANGE);
    EXPECT_EQ(Solver::Solve({static_cast<ACTG>(4)}, {}, Budget::Of(0, 1, 0, 0)).status,
              SolveStatus::OUT_OF_RANGE);
    // The bound is a plain number with no status beside it, so -1 marks refused input.
    EXPECT_EQ(Solver::LowerBound(seventeen, sixteen, Budget::Of(0, 1, 0, 0)), -1);
}

// The shift takes two moves: delete the first A and insert an A at the end. Sixteen A into sixteen
// C needs every C to come from an insertion or a substitution: 8 + 8 is just enough, while 7 + 8 =
// 15 leaves one missing, so that row is unsolvable.
TEST(Solver, AnswersAtTheLimitsOfItsRange) {
    // Sixteen letters, eight of each kind: a shift, a reversal of one half and scattered changes.
    const Case cases[] = {
        {"ACGTACGTACGTACGT", "CGTACGTACGTACGTA", Budget::Of(8, 8, 8, 8), 2},
        {"ACGTACGTACGTACGT", "ACGTACGTTGCATGCA", Budget::Of(8, 8, 8, 8), -2},
        {"AAAAAAAAAAAAAAAA", "CCCCCCCCCCCCCCCC", Budget::Of(8, 8, 8, 8), -2},
        {"AAAAAAAAAAAAAAAA", "CCCCCCCCCCCCCCCC", Budget::Of(7, 8, 8, 8), -1},
        {"GATTACAGATTACAGA", "TTAGACAGTACATAGG", Budget::Of(8, 8, 8, 8), -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.target);
        const DNA start = StringToDNA(c.start), target = StringToDNA(c.target);
        const SolveResult result = Solver::Solve(start, target, c.budget);
        // In this table -1 still means unsolvable, while -2 means solvable with no known length,
        // so only the general checks below apply.
        if (c.length == -1) {
            EXPECT_EQ(result.status, SolveStatus::UNSOLVABLE);
            continue;
        }
        ExpectValidSolution(start, target, c.budget, result);
        // Without a known length, the solution must at least meet the unrestricted distance.
        if (c.length >= 0) {
            EXPECT_EQ(static_cast<int32_t>(result.moves.size()), c.length);
        }
        EXPECT_GE(static_cast<int32_t>(result.moves.size()), DamerauLevenshtein(start, target));
    }
}

} // namespace
} // namespace levels

#pragma once

#include "game/puzzle/Move.h"

#include "game/puzzle/ACTG.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace levels {

// Figures a level designer looks at to judge a level and place it in the difficulty curve.
struct LevelMetrics {
    bool solvable = false;
    int32_t shortest = -1;      // fewest moves within the counts
    int32_t unrestricted = 0;   // fewest moves with unlimited counts of every kind
    int32_t slack = 0;          // counts left over after a shortest solution
    uint64_t solutions = 0;     // distinct shortest solutions, as sequences of strands (capped)
    bool manySolutions = false; // the count hit its cap
    double greedyWins = 0;      // chance that always taking a move that looks closer wins
    bool needsOrder = false;    // every shortest solution edits next to letters it swaps
    bool counted = true;        // solutions were counted (see AnalyzeLevel's minScore)
    std::vector<Move> solution;
    double score = 0; // the combined difficulty figure used to order levels

    // One line: "shortest 4 (free 3) slack 0 solutions 2 greedy 0.25 order score 7.5".
    std::string Summary() const;
};

// The difficulty label (the "diff" of the levels file, 0 very easy to 5 extreme) of a score: the
// score bands are below 2.5, below 5, below 8.5, below 10.25, below 12.25 and the rest.
inline constexpr double SCORE_BANDS[] = {2.5, 5.0, 8.5, 10.25, 12.25};
int32_t DifficultyOfScore(double score);

// A level that cannot reach minScore even with a single way to win is not counted: its score is
// then that upper figure, and counted is false.
LevelMetrics AnalyzeLevel(const DNA& left, const DNA& right, const Budget& budget,
                          double minScore = -std::numeric_limits<double>::infinity());

// The same figures for a level whose shortest solution is already proved (solution is one), for
// a generator that would rather draw another level than wait: the greedy player's chance and the
// solutions are each worked out over at most maxStates states. When those run out, manySolutions
// is set and the score is no exact figure (not counted at all when the greedy chance ran out).
// Below minScore, as above, nothing is counted.
LevelMetrics AnalyzeSolvedLevel(const DNA& left, const DNA& right, const Budget& budget,
                                const std::vector<Move>& solution, double minScore, size_t maxStates);

// Moves that lead to distinct strands within the counts left (an insertion or deletion inside a run
// of equal letters only at the run's start, no swap of equal letters, no substitution by the same
// letter).
std::vector<Move> DistinctMoves(const DNA& dna, const Budget& left);

} // namespace levels

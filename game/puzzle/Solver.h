#pragma once

#include "game/puzzle/Move.h"

#include "game/puzzle/ACTG.h"

#include <cstdint>
#include <vector>

namespace levels {

enum class SolveStatus {
    SOLVED,       // moves holds a shortest solution
    UNSOLVABLE,   // proven: no sequence within the counts reaches the target
    OUT_OF_RANGE, // the strands or counts are beyond what the solver takes
    GAVE_UP,      // the search entered as many states as it was allowed: nothing is proved
};

struct SolveResult {
    SolveStatus status = SolveStatus::OUT_OF_RANGE;
    std::vector<Move> moves;
    uint64_t nodes = 0; // states the search entered, for measurements
};

// Solutions of a given number of moves, counted as sequences of strands.
struct SolutionCount {
    uint64_t solutions = 0; // a lower figure when not complete
    bool complete = false;  // every state was counted within the limit
    uint64_t states = 0;    // states remembered, those that can still reach the target in time
};

// Finds a shortest mutation sequence from start to target that uses at most the budgeted count of
// each kind, or proves that none exists. Iterative deepening on the number of moves, with a table
// of strands that remembers, per strand, the remaining counts and depth already shown to fail (a
// state whose counts and depth are both covered by a failed one is skipped) and lower bounds that
// never overestimate:
//   - the length difference, and the letters that must leave or arrive, against the counts that
//     can change them;
//   - the unrestricted Damerau-Levenshtein distance against all moves;
//   - the Levenshtein distance against insertions + deletions + substitutions + 2 x inversions;
//   - the same distance with substitutions at cost 2 against insertions + deletions +
//     2 x substitutions + inversions;
//   - the insertion-deletion distance against insertions + deletions + 2 x (substitutions + inversions);
//   - with only inversions left, the exact number of neighbour swaps.
class Solver {
  public:
    // Longest start or target strand, and largest count of one kind.
    static constexpr size_t MAX_LETTERS = 16;
    static constexpr int32_t MAX_COUNT = 15;

    static SolveResult Solve(const DNA& start, const DNA& target, const Budget& budget);
    // The same search stopped at maxMoves: UNSOLVABLE then means no solution of at most that many
    // moves. Bounds the time of problems whose counts force a long way round.
    // With maxNodes, the search also gives up (GAVE_UP) once it has entered that many states: for
    // callers that would rather try another problem than wait, and the same answer on every machine.
    static SolveResult SolveWithin(const DNA& start, const DNA& target, const Budget& budget,
                                   int32_t maxMoves, uint64_t maxNodes = UINT64_MAX);

    // The distinct solutions of exactly moves moves within the budget; with moves the shortest
    // length, the shortest solutions. Only states the bounds cannot rule out are remembered, at
    // most maxStates of them, and the distances of each strand are computed once for all the
    // counts left with which it is reached.
    static SolutionCount CountSolutions(const DNA& start, const DNA& target, const Budget& budget,
                                        int32_t moves, size_t maxStates);

    // The bounds above, combined: no solution within the budget has fewer moves. -1 when they
    // already prove that there is none (or the input is out of range).
    static int32_t LowerBound(const DNA& start, const DNA& target, const Budget& budget);
    // LowerBound(...) within 0..limit, decided with no more distances than needed.
    static bool BoundWithin(const DNA& start, const DNA& target, const Budget& budget, int32_t limit);
};

} // namespace levels

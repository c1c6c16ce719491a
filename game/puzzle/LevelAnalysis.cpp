#include "game/puzzle/LevelAnalysis.h"

#include "game/puzzle/EditDistances.h"
#include "game/puzzle/Solver.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace levels {

namespace {

// Counting stops after this many states; the count is then a lower figure.
constexpr size_t COUNT_STATES_CAP = 20000;

// A strand, its counts left and a depth, packed: a leading 1 bit and two bits a letter (the solver
// keeps strands within 31 letters), and four bits a count (at most 15) with eight for the depth.
struct StateKey {
    uint64_t strand = 1;
    uint32_t rest = 0;

    StateKey(const DNA& dna, const Budget& left, int32_t depth) {
        for (ACTG letter : dna)
            strand = strand << 2 | static_cast<uint64_t>(letter);
        for (int32_t count : left.counts)
            rest = rest << 4 | static_cast<uint32_t>(count);
        rest = rest << 8 | static_cast<uint32_t>(depth);
    }
    bool operator==(const StateKey&) const = default;
};

struct StateHash {
    size_t operator()(const StateKey& key) const {
        return static_cast<size_t>((key.strand ^ (uint64_t{key.rest} << 32 | key.rest)) *
                                   0x9E3779B97F4A7C15ull);
    }
};

class Analysis {
  public:
    // The greedy chance is worked out over at most greedyStates states (see capped).
    explicit Analysis(const DNA& target, size_t greedyStates = SIZE_MAX)
        : _target(target), _greedyStates(greedyStates) {
        for (ACTG letter : target)
            _targetBytes.push_back(static_cast<uint8_t>(letter));
    }

    // Shortest solutions of exactly depth moves from dna.
    uint64_t Count(const DNA& dna, const Budget& left, int32_t depth) {
        if (depth == 0) return dna == _target ? 1 : 0;
        const StateKey key(dna, left, depth);
        auto found = _counts.find(key);
        if (found != _counts.end()) return found->second;
        if (_counts.size() >= COUNT_STATES_CAP) {
            capped = true;
            return 0;
        }
        uint64_t total = 0;
        if (Solver::BoundWithin(dna, _target, left, depth)) {
            for (const Move& move : DistinctMoves(dna, left)) {
                DNA child = dna;
                ApplyMoves(child, {move});
                Budget rest = left;
                --rest[move.kind];
                total += Count(child, rest, depth - 1);
            }
        }
        _counts[key] = total;
        return total;
    }

    // Chance of winning for a player who picks, uniformly, one of the moves that make the strands
    // look more alike letter by letter (a smaller Levenshtein distance), without planning for the
    // counts later moves need. Swaps look as good as they are only when they fix two letters.
    double Greedy(const DNA& dna, const Budget& left) {
        if (dna == _target) return 1;
        const StateKey key(dna, left, 0);
        auto found = _greedy.find(key);
        if (found != _greedy.end()) return found->second;
        if (_greedy.size() >= _greedyStates) {
            capped = true;
            return 0;
        }
        // The strands as bytes on the stack: this runs for every move of every state.
        uint8_t strand[MAX_STRAND], child[MAX_STRAND];
        const size_t n = std::min(dna.size(), MAX_STRAND - 1);
        for (size_t i = 0; i < n; ++i)
            strand[i] = static_cast<uint8_t>(dna[i]);
        const int32_t distance = Levenshtein(strand, n, _targetBytes.data(), _targetBytes.size());
        double sum = 0;
        int32_t options = 0;
        for (const Move& move : DistinctMoves(dna, left)) {
            const size_t length = Mutated(strand, n, move, child);
            if (Levenshtein(child, length, _targetBytes.data(), _targetBytes.size()) >= distance) continue;
            DNA next = dna;
            Mutate(next, move.kind, move.pos, move.letter);
            Budget rest = left;
            --rest[move.kind];
            sum += Greedy(next, rest);
            ++options;
        }
        const double wins = options ? sum / options : 0;
        _greedy[key] = wins;
        return wins;
    }

    // A count or the greedy chance ran out of states: a lower figure.
    bool capped = false;

  private:
    // A strand once moved, as bytes: its length.
    static size_t Mutated(const uint8_t* strand, size_t n, const Move& move, uint8_t* out) {
        std::memcpy(out, strand, n);
        const size_t p = move.pos;
        switch (move.kind) {
        case Mutation::INS:
            std::memmove(out + p + 1, out + p, n - p);
            out[p] = static_cast<uint8_t>(move.letter);
            return n + 1;
        case Mutation::DEL:
            std::memmove(out + p, out + p + 1, n - p - 1);
            return n - 1;
        case Mutation::SUB:
            out[p] = static_cast<uint8_t>(move.letter);
            return n;
        case Mutation::INV:
            std::swap(out[p], out[p + 1]);
            return n;
        }
        return n;
    }

    // Longer than any strand the solver takes, with room for one insertion.
    static constexpr size_t MAX_STRAND = 64;

    DNA _target;
    std::vector<uint8_t> _targetBytes;
    size_t _greedyStates;
    std::unordered_map<StateKey, uint64_t, StateHash> _counts;
    std::unordered_map<StateKey, double, StateHash> _greedy;
};

} // namespace

std::vector<Move> DistinctMoves(const DNA& dna, const Budget& left) {
    std::vector<Move> moves;
    const uint32_t n = static_cast<uint32_t>(dna.size());
    if (left[Mutation::INS] > 0) {
        for (uint32_t p = 0; p <= n; ++p) {
            for (int32_t c = 0; c < ACTG_COUNT; ++c) {
                if (p == 0 || dna[p - 1] != static_cast<ACTG>(c))
                    moves.push_back({Mutation::INS, p, static_cast<ACTG>(c)});
            }
        }
    }
    if (left[Mutation::DEL] > 0) {
        for (uint32_t p = 0; p < n; ++p) {
            if (p == 0 || dna[p - 1] != dna[p]) moves.push_back({Mutation::DEL, p, ACTG::T});
        }
    }
    if (left[Mutation::SUB] > 0) {
        for (uint32_t p = 0; p < n; ++p) {
            for (int32_t c = 0; c < ACTG_COUNT; ++c) {
                if (dna[p] != static_cast<ACTG>(c)) moves.push_back({Mutation::SUB, p, static_cast<ACTG>(c)});
            }
        }
    }
    if (left[Mutation::INV] > 0) {
        for (uint32_t p = 0; p + 1 < n; ++p) {
            if (dna[p] != dna[p + 1]) moves.push_back({Mutation::INV, p, ACTG::T});
        }
    }
    return moves;
}

namespace {

// Every figure but the solutions', from one shortest solution; the score is then an upper figure.
void MeasureSolved(const DNA& left, const DNA& right, const Budget& budget, const std::vector<Move>& solution,
                   Analysis& analysis, LevelMetrics& metrics) {
    metrics.solvable = true;
    metrics.solution = solution;
    metrics.shortest = static_cast<int32_t>(solution.size());
    metrics.slack = budget.Total() - metrics.shortest;
    // Every route that never edits around swapped letters takes at least the alignment distance, so
    // when the shortest solution is shorter, each shortest solution does edit around a swap.
    metrics.needsOrder = OptimalStringAlignment(left, right) > metrics.shortest;

    metrics.greedyWins = analysis.Greedy(left, budget);

    // Each move to find, each move the counts force beyond the direct route, a misleading start, no
    // room for a wasted move and few ways to win all make a level harder.
    const double forced = metrics.shortest - metrics.unrestricted;
    metrics.score = metrics.shortest + 2.0 * forced + 3.0 * (1.0 - metrics.greedyWins) +
                    (metrics.slack == 0 ? 1.0 : 0.0) + (metrics.needsOrder ? 1.5 : 0.0);
}

// Many ways to win only lower the score.
void CountIn(uint64_t solutions, bool capped, LevelMetrics& metrics) {
    metrics.solutions = solutions;
    metrics.manySolutions = capped;
    const double ways = std::log2(static_cast<double>(std::max<uint64_t>(1, metrics.solutions)));
    metrics.score -= 0.35 * ways / std::max(1, metrics.shortest);
}

} // namespace

LevelMetrics AnalyzeLevel(const DNA& left, const DNA& right, const Budget& budget, double minScore) {
    LevelMetrics metrics;
    metrics.unrestricted = DamerauLevenshtein(left, right);
    const SolveResult result = Solver::Solve(left, right, budget);
    if (result.status != SolveStatus::SOLVED) return metrics;
    Analysis analysis(right);
    MeasureSolved(left, right, budget, result.moves, analysis, metrics);
    // Counting is the dear part.
    if (metrics.score < minScore) {
        metrics.counted = false;
        return metrics;
    }
    const uint64_t solutions = analysis.Count(left, budget, metrics.shortest);
    CountIn(solutions, analysis.capped, metrics);
    return metrics;
}

LevelMetrics AnalyzeSolvedLevel(const DNA& left, const DNA& right, const Budget& budget,
                                const std::vector<Move>& solution, double minScore, size_t maxStates) {
    LevelMetrics metrics;
    metrics.unrestricted = DamerauLevenshtein(left, right);
    Analysis analysis(right, maxStates);
    MeasureSolved(left, right, budget, solution, analysis, metrics);
    if (analysis.capped) {
        // The greedy chance is unknown, so is the score.
        metrics.manySolutions = true;
        metrics.counted = false;
        return metrics;
    }
    if (metrics.score < minScore) {
        metrics.counted = false;
        return metrics;
    }
    const SolutionCount count = Solver::CountSolutions(left, right, budget, metrics.shortest, maxStates);
    CountIn(count.solutions, !count.complete, metrics);
    return metrics;
}

int32_t DifficultyOfScore(double score) {
    int32_t band = 0;
    for (double top : SCORE_BANDS) {
        if (score < top) break;
        ++band;
    }
    return band;
}

std::string LevelMetrics::Summary() const {
    if (!solvable) return "unsolvable";
    char text[200];
    std::snprintf(text, sizeof text,
                  "shortest %d (free %d) slack %d solutions %llu%s greedy %.2f%s score %.1f", shortest,
                  unrestricted, slack, static_cast<unsigned long long>(solutions), manySolutions ? "+" : "",
                  greedyWins, needsOrder ? " order" : "", score);
    return text;
}

} // namespace levels

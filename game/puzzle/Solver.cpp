#include "game/puzzle/Solver.h"

#include "game/puzzle/EditDistances.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace levels {

namespace {

constexpr int32_t NONE = 1 << 20; // "no solution": larger than any move count
constexpr size_t WORK = Solver::MAX_LETTERS + Solver::MAX_COUNT;
static_assert(2 * WORK + 1 <= 64, "a strand and its length marker must fit one key");

constexpr size_t INS = 0, DEL = 1, SUB = 2, INV = 3;

// A strand as one integer: a leading 1 bit, then two bits per letter.
uint64_t Key(const uint8_t* s, size_t n) {
    uint64_t key = 1;
    for (size_t i = 0; i < n; ++i)
        key = key << 2 | s[i];
    return key;
}

// Remaining counts and depth that were searched from a strand without reaching the target.
struct Failure {
    std::array<int8_t, MUTATION_COUNT> left;
    int32_t depth;
};

// How much of a strand's distance data is known: most strands are dropped after the cheap parts.
// The distances computed a word at a time come before the two tables with swaps.
enum Stage : int8_t { NOTHING, WORDS, ALL };

// Distances from one strand to the target. One not computed yet reads as 0, which keeps every
// bound a lower bound.
struct Distances {
    uint64_t key = 0;
    Stage stage = NOTHING;
    int8_t dl = 0;
    int8_t lev = 0;
    int8_t dlx = 0; // Damerau-Levenshtein with substitutions at cost 2
    int8_t indel = 0;
    int8_t swaps = -1; // neighbour swaps to the target, -1 when not an anagram of it
};

// A direct-mapped cache of distances: a strand's slot is overwritten by the next strand that maps
// there, so memory stays bounded however long the search runs. It starts small (most levels need a
// few hundred strands) and grows, dropping its content, while misses outnumber its slots.
class DistanceCache {
  public:
    static constexpr int32_t FIRST_BITS = 10;
    static constexpr int32_t MAX_BITS = 18;

    Distances& Get(uint64_t key) {
        if (_slots.empty()) _slots.resize(size_t{1} << _bits);
        Distances* slot = &_slots[(key * 0x9E3779B97F4A7C15ull) >> (64 - _bits)];
        if (slot->key != key) {
            if (++_misses > 2 * _slots.size() && _bits < MAX_BITS) {
                _bits = std::min(MAX_BITS, _bits + 2);
                _slots.assign(size_t{1} << _bits, Distances{});
                _misses = 0;
                slot = &_slots[(key * 0x9E3779B97F4A7C15ull) >> (64 - _bits)];
            }
            *slot = Distances{key};
        }
        return *slot;
    }

  private:
    int32_t _bits = FIRST_BITS;
    size_t _misses = 0;
    std::vector<Distances> _slots;
};

struct Child {
    int32_t bound;
    Move move;
};

class Search {
  public:
    Search(const DNA& start, const DNA& target, const Budget& budget) {
        _len = start.size();
        for (size_t i = 0; i < _len; ++i) {
            _cur[i] = static_cast<uint8_t>(start[i]);
            ++_count[_cur[i]];
        }
        _tlen = target.size();
        for (size_t i = 0; i < _tlen; ++i) {
            _target[i] = static_cast<uint8_t>(target[i]);
            ++_tcount[_target[i]];
        }
        _targetKey = Key(_target, _tlen);
        for (size_t k = 0; k < MUTATION_COUNT; ++k)
            _left[k] = budget.counts[k];
    }

    // Without touching the cache, which one bound does not need.
    int32_t StartBound() {
        Distances d;
        _Compute(d, ALL);
        return _Bound(d);
    }

    // Whether the bound stays within limit, computing the dearer distances only when the cheap
    // ones do not already exceed it; the answer is that of the full bound.
    bool StartWithin(int32_t limit) const {
        Distances d;
        int32_t bound = _Bound(d);
        for (Stage stage : {WORDS, ALL}) {
            if (bound > limit) return false;
            _Compute(d, stage);
            bound = _Bound(d);
        }
        return bound <= limit;
    }

    SolveResult Run(int32_t maxMoves = NONE - 1, uint64_t maxNodes = UINT64_MAX) {
        SolveResult result;
        result.status = SolveStatus::UNSOLVABLE;
        _maxNodes = maxNodes;
        int32_t bound = StartBound();
        while (bound < NONE && bound <= maxMoves) {
            _next = NONE;
            if (_Dfs(0, bound)) {
                result.status = SolveStatus::SOLVED;
                result.moves = _path;
                break;
            }
            if (_gaveUp) {
                result.status = SolveStatus::GAVE_UP;
                break;
            }
            bound = std::max(bound + 1, _next);
        }
        result.nodes = _nodes;
        return result;
    }

    SolutionCount Count(int32_t moves, size_t maxStates) {
        SolutionCount result;
        _maxStates = maxStates;
        // One list a depth, made before the recursion holds references into them.
        _moves.resize(static_cast<size_t>(moves) + 1);
        if (_StagedBound(moves) <= moves) result.solutions = _Count(moves);
        result.complete = !_gaveUp;
        result.states = _counts.size();
        return result;
    }

  private:
    Distances& _Distances(Stage stage) {
        Distances& d = _cache.Get(Key(_cur, _len));
        _Compute(d, stage);
        return d;
    }

    void _Compute(Distances& d, Stage stage) const {
        if (d.stage < WORDS && stage >= WORDS) {
            d.lev = static_cast<int8_t>(Levenshtein(_cur, _len, _target, _tlen));
            d.indel = static_cast<int8_t>(static_cast<int32_t>(_len + _tlen) -
                                          2 * LongestCommonSubsequence(_cur, _len, _target, _tlen));
            d.swaps = static_cast<int8_t>(SwapDistance(_cur, _len, _target, _tlen));
            d.stage = WORDS;
        }
        if (d.stage < ALL && stage >= ALL) {
            d.dl = static_cast<int8_t>(DamerauLevenshtein(_cur, _len, _target, _tlen));
            d.dlx = static_cast<int8_t>(SwapEditDistance(_cur, _len, _target, _tlen, 2, 1));
            d.stage = ALL;
        }
    }

    // Fewest moves any solution from the current strand can take with the counts left, or NONE.
    // Every solution uses some count n of each kind with n_ins - n_del = the length change; this
    // tries each such split and keeps those that satisfy every inequality:
    //   n_del + n_sub >= letters that must leave (so n_ins + n_sub >= letters that must arrive)
    //   n_ins + n_del +     n_sub +     n_inv >= Damerau-Levenshtein
    //   n_ins + n_del +     n_sub + 2 x n_inv >= Levenshtein (a swap is two substitutions)
    //   n_ins + n_del + 2 x n_sub +     n_inv >= the same with substitutions at cost 2
    //   n_ins + n_del + 2 x n_sub + 2 x n_inv >= insertion-deletion distance
    int32_t _Bound(const Distances& d) const {
        const int32_t delta = static_cast<int32_t>(_tlen) - static_cast<int32_t>(_len);
        int32_t surplus = 0;
        for (size_t c = 0; c < ACTG_COUNT; ++c)
            surplus += std::max(0, _count[c] - _tcount[c]);
        const int32_t* left = _left;
        if (left[INS] == 0 && left[DEL] == 0 && left[SUB] == 0) {
            if (d.stage >= WORDS) return d.swaps >= 0 && d.swaps <= left[INV] ? d.swaps : NONE;
            return delta == 0 && surplus == 0 && d.dl <= left[INV] ? d.dl : NONE;
        }
        int32_t best = NONE;
        for (int32_t ins = std::max(0, delta); ins <= left[INS]; ++ins) {
            const int32_t del = ins - delta;
            if (del > left[DEL]) break;
            const int32_t base = ins + del;
            if (base >= best) break;
            for (int32_t sub = std::max(0, surplus - del); sub <= left[SUB]; ++sub) {
                const int32_t inv = std::max({0, d.dl - base - sub, (d.lev - base - sub + 1) / 2,
                                              d.dlx - base - 2 * sub, (d.indel - base - 2 * sub + 1) / 2});
                if (inv <= left[INV]) best = std::min(best, base + sub + inv);
            }
        }
        return best;
    }

    // The bound of the current strand, computing no more distances than needed to exceed limit.
    int32_t _StagedBound(int32_t limit) {
        Distances none;
        int32_t bound = _Bound(none);
        for (Stage stage : {WORDS, ALL}) {
            if (bound > limit) break;
            bound = _Bound(_Distances(stage));
        }
        return bound;
    }

    static int32_t _Sum(const int32_t* left) { return left[0] + left[1] + left[2] + left[3]; }

    bool _Covered(const std::vector<Failure>& failures, int32_t depth) const {
        for (const Failure& failure : failures) {
            bool covers = failure.depth >= depth;
            for (size_t k = 0; covers && k < MUTATION_COUNT; ++k)
                covers = failure.left[k] >= _left[k];
            if (covers) return true;
        }
        return false;
    }

    void _RecordFailure(std::vector<Failure>& failures, int32_t depth) {
        auto covered = [&](const Failure& failure) {
            if (failure.depth > depth) return false;
            for (size_t k = 0; k < MUTATION_COUNT; ++k) {
                if (failure.left[k] > _left[k]) return false;
            }
            return true;
        };
        std::erase_if(failures, covered);
        Failure failure{{}, depth};
        for (size_t k = 0; k < MUTATION_COUNT; ++k)
            failure.left[k] = static_cast<int8_t>(_left[k]);
        failures.push_back(failure);
    }

    // Lowest total that a state pruned at depth g with this bound could still reach.
    void _Frontier(int32_t g, int32_t bound) {
        if (bound < NONE) _next = std::min(_next, g + bound);
    }

    void _Apply(const Move& move, uint8_t& saved) {
        const size_t p = move.pos;
        const uint8_t letter = static_cast<uint8_t>(move.letter);
        switch (move.kind) {
        case Mutation::INS:
            std::memmove(_cur + p + 1, _cur + p, _len - p);
            _cur[p] = letter;
            ++_count[letter];
            ++_len;
            break;
        case Mutation::DEL:
            saved = _cur[p];
            --_count[saved];
            std::memmove(_cur + p, _cur + p + 1, _len - p - 1);
            --_len;
            break;
        case Mutation::SUB:
            saved = _cur[p];
            --_count[saved];
            ++_count[letter];
            _cur[p] = letter;
            break;
        case Mutation::INV:
            std::swap(_cur[p], _cur[p + 1]);
            break;
        }
        --_left[static_cast<size_t>(move.kind)];
    }

    void _Undo(const Move& move, uint8_t saved) {
        const size_t p = move.pos;
        switch (move.kind) {
        case Mutation::INS:
            --_count[_cur[p]];
            std::memmove(_cur + p, _cur + p + 1, _len - p - 1);
            --_len;
            break;
        case Mutation::DEL:
            std::memmove(_cur + p + 1, _cur + p, _len - p);
            _cur[p] = saved;
            ++_count[saved];
            ++_len;
            break;
        case Mutation::SUB:
            --_count[_cur[p]];
            ++_count[saved];
            _cur[p] = saved;
            break;
        case Mutation::INV:
            std::swap(_cur[p], _cur[p + 1]);
            break;
        }
        ++_left[static_cast<size_t>(move.kind)];
    }

    // Moves that lead to distinct strands: an insertion or deletion inside a run of equal letters
    // only at the run's start, no swap of equal letters, no substitution by the same letter. Moves
    // that undo the previous one stay: such a state has fewer counts than its ancestor, so the
    // failure table settles it, and skipping it by path would make the table's entries path-bound.
    void _Children(std::vector<Move>& out) const {
        out.clear();
        if (_left[INS] > 0 && _len < WORK) {
            for (uint32_t p = 0; p <= _len; ++p) {
                for (uint8_t c = 0; c < ACTG_COUNT; ++c) {
                    if (p == 0 || _cur[p - 1] != c) out.push_back({Mutation::INS, p, static_cast<ACTG>(c)});
                }
            }
        }
        if (_left[DEL] > 0) {
            for (uint32_t p = 0; p < _len; ++p) {
                if (p == 0 || _cur[p - 1] != _cur[p]) out.push_back({Mutation::DEL, p, ACTG::T});
            }
        }
        if (_left[SUB] > 0) {
            for (uint32_t p = 0; p < _len; ++p) {
                for (uint8_t c = 0; c < ACTG_COUNT; ++c) {
                    if (_cur[p] != c) out.push_back({Mutation::SUB, p, static_cast<ACTG>(c)});
                }
            }
        }
        if (_left[INV] > 0) {
            for (uint32_t p = 0; p + 1 < _len; ++p) {
                if (_cur[p] != _cur[p + 1]) out.push_back({Mutation::INV, p, ACTG::T});
            }
        }
    }

    bool _Dfs(int32_t g, int32_t bound) {
        if (++_nodes > _maxNodes) {
            _gaveUp = true;
            return false;
        }
        const uint64_t key = Key(_cur, _len);
        if (key == _targetKey) return true;
        const int32_t depth = std::min(bound - g, _Sum(_left));
        const int32_t h = _StagedBound(depth);
        if (h > depth) {
            _Frontier(g, h);
            return false;
        }
        auto found = _failures.find(key);
        if (found != _failures.end() && _Covered(found->second, depth)) {
            _Frontier(g, depth < _Sum(_left) ? depth + 1 : NONE);
            return false;
        }

        std::vector<Move> moves;
        _Children(moves);
        std::vector<Child> children;
        children.reserve(moves.size());
        for (const Move& move : moves) {
            uint8_t saved = 0;
            _Apply(move, saved);
            const int32_t childBound = _StagedBound(depth - 1);
            if (childBound <= depth - 1) {
                children.push_back({childBound, move});
            } else {
                _Frontier(g + 1, childBound);
            }
            _Undo(move, saved);
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const Child& a, const Child& b) { return a.bound < b.bound; });

        for (const Child& child : children) {
            uint8_t saved = 0;
            _Apply(child.move, saved);
            _path.push_back(child.move);
            if (_Dfs(g + 1, bound)) return true;
            _path.pop_back();
            _Undo(child.move, saved);
            // Nothing below is proved: no failure to record.
            if (_gaveUp) return false;
        }
        _RecordFailure(_failures[key], depth);
        return false;
    }

    // Solutions of exactly depth moves from the current strand, which the bounds allow.
    uint64_t _Count(int32_t depth) {
        const uint64_t strand = Key(_cur, _len);
        if (depth == 0) return strand == _targetKey ? 1 : 0;
        uint32_t rest = 0;
        for (int32_t count : _left)
            rest = rest << 4 | static_cast<uint32_t>(count);
        const CountKey key{strand, rest << 8 | static_cast<uint32_t>(depth)};
        const auto found = _counts.find(key);
        if (found != _counts.end()) return found->second;
        if (_counts.size() >= _maxStates) {
            _gaveUp = true;
            return 0;
        }
        std::vector<Move>& moves = _moves[static_cast<size_t>(depth)];
        _Children(moves);
        uint64_t total = 0;
        for (const Move& move : moves) {
            uint8_t saved = 0;
            _Apply(move, saved);
            if (_StagedBound(depth - 1) <= depth - 1) total += _Count(depth - 1);
            _Undo(move, saved);
            if (_gaveUp) return 0;
        }
        _counts.emplace(key, total);
        return total;
    }

    uint8_t _cur[WORK + 1] = {};
    size_t _len = 0;
    int32_t _count[ACTG_COUNT] = {0, 0, 0, 0};
    uint8_t _target[WORK + 1] = {};
    size_t _tlen = 0;
    int32_t _tcount[ACTG_COUNT] = {0, 0, 0, 0};
    uint64_t _targetKey = 0;
    int32_t _left[MUTATION_COUNT] = {0, 0, 0, 0};
    int32_t _next = NONE;
    uint64_t _nodes = 0;
    uint64_t _maxNodes = UINT64_MAX;
    bool _gaveUp = false;
    std::vector<Move> _path;
    // Counting: states by strand, counts left and depth; one list of moves per depth.
    struct CountKey {
        uint64_t strand;
        uint32_t rest;
        bool operator==(const CountKey&) const = default;
    };
    struct CountHash {
        size_t operator()(const CountKey& key) const {
            return static_cast<size_t>((key.strand ^ uint64_t{key.rest} << 40) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<CountKey, uint64_t, CountHash> _counts;
    size_t _maxStates = 0;
    std::vector<std::vector<Move>> _moves;
    DistanceCache _cache;
    std::unordered_map<uint64_t, std::vector<Failure>> _failures;
};

bool InRange(const DNA& start, const DNA& target, const Budget& budget) {
    if (start.size() > Solver::MAX_LETTERS || target.size() > Solver::MAX_LETTERS) return false;
    for (int32_t count : budget.counts) {
        if (count < 0 || count > Solver::MAX_COUNT) return false;
    }
    const auto valid = [](ACTG letter) {
        return static_cast<int32_t>(letter) >= 0 && static_cast<int32_t>(letter) < ACTG_COUNT;
    };
    return std::all_of(start.begin(), start.end(), valid) && std::all_of(target.begin(), target.end(), valid);
}

} // namespace

SolveResult Solver::Solve(const DNA& start, const DNA& target, const Budget& budget) {
    if (!InRange(start, target, budget)) return {};
    return Search(start, target, budget).Run();
}

SolveResult Solver::SolveWithin(const DNA& start, const DNA& target, const Budget& budget, int32_t maxMoves,
                                uint64_t maxNodes) {
    if (!InRange(start, target, budget)) return {};
    return Search(start, target, budget).Run(std::max(0, maxMoves), maxNodes);
}

SolutionCount Solver::CountSolutions(const DNA& start, const DNA& target, const Budget& budget, int32_t moves,
                                     size_t maxStates) {
    if (!InRange(start, target, budget) || moves < 0) return {};
    return Search(start, target, budget).Count(moves, maxStates);
}

bool Solver::BoundWithin(const DNA& start, const DNA& target, const Budget& budget, int32_t limit) {
    return InRange(start, target, budget) && Search(start, target, budget).StartWithin(limit);
}

int32_t Solver::LowerBound(const DNA& start, const DNA& target, const Budget& budget) {
    if (!InRange(start, target, budget)) return -1;
    const int32_t bound = Search(start, target, budget).StartBound();
    return bound >= NONE ? -1 : bound;
}

} // namespace levels

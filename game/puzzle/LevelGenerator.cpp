#include "game/puzzle/LevelGenerator.h"

#include "game/puzzle/EditDistances.h"
#include "game/puzzle/Solver.h"

#include <algorithm>
#include <set>

namespace levels {

namespace {

// Attempts per wanted candidate before giving up on an idea that rarely fits.
constexpr int32_t TRIES = 400;

int32_t Hamming(const DNA& a, const DNA& b) {
    int32_t d = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        d += a[i] != b[i] ? 1 : 0;
    return d;
}

// True when taking one count away from any allowed kind leaves the level without a solution within
// the same number of moves: every count is part of the puzzle.
bool EveryCountMatters(const Candidate& c) {
    for (int32_t k = 0; k < MUTATION_COUNT; ++k) {
        Budget less = c.budget;
        if (less.counts[k] == 0) continue;
        --less.counts[k];
        const SolveResult result = Solver::Solve(c.left, c.right, less);
        if (result.status == SolveStatus::SOLVED &&
            static_cast<int32_t>(result.moves.size()) <= c.metrics.shortest)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> LevelGenerator::Ideas() {
    return {"ins",       "del",   "sub",   "inv",  "two",    "three", "swap", "movefar",
            "moveswaps", "shift", "order", "trap", "detour", "mixed", "long"};
}

DNA LevelGenerator::Strand(int32_t length) {
    DNA dna;
    while (static_cast<int32_t>(dna.size()) < length) {
        const ACTG letter = static_cast<ACTG>(Next() % ACTG_COUNT);
        // No run of three equal letters: positions stay easy to read.
        const size_t n = dna.size();
        if (n >= 2 && dna[n - 1] == letter && dna[n - 2] == letter) continue;
        dna.push_back(letter);
    }
    return dna;
}

Mutation LevelGenerator::RandomKind() {
    return static_cast<Mutation>(Next() % MUTATION_COUNT);
}

bool LevelGenerator::RandomMove(DNA& dna, Mutation kind, Move* made) {
    const uint32_t n = static_cast<uint32_t>(dna.size());
    Move move{kind, 0, static_cast<ACTG>(Next() % ACTG_COUNT)};
    switch (kind) {
    case Mutation::INS:
        move.pos = Next() % (n + 1);
        break;
    case Mutation::DEL:
        if (n == 0) return false;
        move.pos = Next() % n;
        break;
    case Mutation::SUB:
        if (n == 0) return false;
        move.pos = Next() % n;
        if (dna[move.pos] == move.letter) return false;
        break;
    case Mutation::INV:
        if (n < 2) return false;
        move.pos = Next() % (n - 1);
        if (dna[move.pos] == dna[move.pos + 1]) return false;
        break;
    }
    Mutate(dna, move.kind, move.pos, move.letter);
    if (made) *made = move;
    return true;
}

bool LevelGenerator::_Build(const std::string& idea, int32_t length, Candidate& c) {
    c = Candidate{};
    c.idea = idea;
    c.left = Strand(length);
    c.right = c.left;
    // Harder ideas scale their number of edits with the strand.
    const int32_t scaled = std::max(2, length / 3) + static_cast<int32_t>(Next() % 3);
    auto edits = [&](int32_t count, bool countThem) {
        for (int32_t i = 0; i < count; ++i) {
            const Mutation kind = RandomKind();
            if (!RandomMove(c.right, kind)) return false;
            if (countThem) ++c.budget[kind];
        }
        return true;
    };

    if (idea == "ins" || idea == "del" || idea == "sub" || idea == "inv") {
        const Mutation kind = idea == "ins"   ? Mutation::INS
                              : idea == "del" ? Mutation::DEL
                              : idea == "sub" ? Mutation::SUB
                                              : Mutation::INV;
        if (!RandomMove(c.right, kind)) return false;
        c.budget[kind] = 1;
    } else if (idea == "two" || idea == "three") {
        if (!edits(idea == "two" ? 2 : 3, true)) return false;
    } else if (idea == "swap") {
        // One swap among other edits, and counts that leave no room to rebuild the pair otherwise.
        if (!RandomMove(c.right, Mutation::INV)) return false;
        c.budget[Mutation::INV] = 1;
        if (!edits(static_cast<int32_t>(Next() % 2) + 1, true)) return false;
    } else if (idea == "movefar" || idea == "moveswaps") {
        // One letter travels three to five places.
        const int32_t n = static_cast<int32_t>(c.left.size());
        const int32_t distance = 3 + static_cast<int32_t>(Next() % 3);
        if (n < distance + 1) return false;
        const int32_t from = static_cast<int32_t>(Next() % (n - distance));
        const bool right = Next() % 2;
        const int32_t a = right ? from : from + distance, b = right ? from + distance : from;
        const ACTG letter = c.right[a];
        c.right.erase(c.right.begin() + a);
        c.right.insert(c.right.begin() + b, letter);
        const int32_t swaps = SwapDistance(c.left, c.right);
        if (swaps < 3) return false;
        if (idea == "movefar") {
            c.budget = Budget::Of(1, 1, 0, swaps - 1); // swaps are tempting but one short
        } else {
            c.budget = Budget::Of(1, 0, 1, swaps); // no deletion: the long way round
        }
    } else if (idea == "shift") {
        // The whole strand moves by one place: many letters differ, two moves fix it.
        if (c.left.size() < 5) return false;
        if (Next() % 2) {
            std::rotate(c.right.begin(), c.right.begin() + 1, c.right.end());
        } else {
            std::rotate(c.right.rbegin(), c.right.rbegin() + 1, c.right.rend());
        }
        c.right.back() = static_cast<ACTG>(Next() % ACTG_COUNT);
        const int32_t hamming = Hamming(c.left, c.right);
        if (hamming < 4) return false;
        c.budget = Budget::Of(1, 1, hamming - 2, 0);
    } else if (idea == "order") {
        // Edits next to a swap, so the order of moves matters.
        if (!edits(scaled, true)) return false;
        if (OptimalStringAlignment(c.left, c.right) <= DamerauLevenshtein(c.left, c.right)) return false;
        // Checked again once solved: the counts must not allow a route around the swap.
    } else if (idea == "trap" || idea == "mixed") {
        if (!edits(scaled + 1, true)) return false;
    } else if (idea == "detour") {
        // Counts that forbid the direct route: take away one kind the direct route needs.
        if (!edits(scaled, true)) return false;
        const SolveResult direct = Solver::Solve(c.left, c.right, Budget::Of(8, 8, 8, 8));
        if (direct.status != SolveStatus::SOLVED || direct.moves.empty()) return false;
        Budget used = CountMoves(direct.moves);
        const Mutation banned = direct.moves[Next() % direct.moves.size()].kind;
        used[banned] = 0;
        // Give the other kinds just enough for the shortest way without the banned kind.
        const SolveResult around = Solver::Solve(c.left, c.right, [&] {
            Budget b = Budget::Of(8, 8, 8, 8);
            b[banned] = 0;
            return b;
        }());
        if (around.status != SolveStatus::SOLVED) return false;
        c.budget = CountMoves(around.moves);
    } else if (idea == "long") {
        // Six to nine edits on a long strand, then the direct way loses one of its kinds: the
        // counts are those of the shortest way around, seven to ten moves.
        if (!edits(6 + static_cast<int32_t>(Next() % 4), false)) return false;
        Budget wide = Budget::Of(10, 10, 10, 10);
        const SolveResult direct = Solver::Solve(c.left, c.right, wide);
        if (direct.status != SolveStatus::SOLVED || direct.moves.empty()) return false;
        wide[direct.moves[Next() % direct.moves.size()].kind] = 0;
        const SolveResult around = Solver::Solve(c.left, c.right, wide);
        if (around.status != SolveStatus::SOLVED || around.moves.size() < 7 || around.moves.size() > 10)
            return false;
        c.budget = CountMoves(around.moves);
    } else {
        return false;
    }

    if (c.left == c.right || c.left.size() + c.budget[Mutation::INS] > 16 || c.right.size() > 16)
        return false;
    c.metrics = AnalyzeLevel(c.left, c.right, c.budget);
    if (!c.metrics.solvable) return false;
    if (idea == "swap" && (c.metrics.slack != 0 || !EveryCountMatters(c))) return false;
    if (idea == "movefar") {
        const Budget used = CountMoves(c.metrics.solution);
        if (used[Mutation::INV] != 0) return false;
    }
    if (idea == "trap" && (c.metrics.greedyWins > 0.35 || c.metrics.slack != 0)) return false;
    if (idea == "mixed" && c.metrics.slack != 0) return false;
    if (idea == "detour" && c.metrics.shortest <= c.metrics.unrestricted) return false;
    if (idea == "order" && (c.metrics.slack != 0 || !c.metrics.needsOrder)) return false;
    return true;
}

std::vector<Candidate> LevelGenerator::Generate(const std::string& idea, int32_t length, int32_t count) {
    std::vector<Candidate> out;
    const std::vector<std::string> ideas = Ideas();
    if (std::find(ideas.begin(), ideas.end(), idea) == ideas.end()) return out;
    std::set<std::string> seen;
    for (int32_t tries = 0; tries < TRIES * count && static_cast<int32_t>(out.size()) < count; ++tries) {
        Candidate c;
        if (!_Build(idea, length, c)) continue;
        if (!seen.insert(DNAToString(c.left) + ">" + DNAToString(c.right)).second) continue;
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace levels

#include "game/daily/DailyLevel.h"

#include "game/puzzle/EditDistances.h"
#include "game/puzzle/LevelGenerator.h"
#include "game/puzzle/Solver.h"

#include <algorithm>

namespace {

// Random edits applied to the start strand, and the unrestricted distance they must leave.
constexpr int32_t MIN_EDITS = 4;
constexpr int32_t MAX_EDITS = 8;
constexpr int32_t MIN_DISTANCE = 3;
constexpr int32_t MAX_DISTANCE = 8;
// Draws of one edit before the candidate is given up.
constexpr int32_t EDIT_TRIES = 20;
// Counts of the searches that find the ways between the strands: more than any level here needs.
constexpr int32_t WIDE = 8;
// Work a candidate may take before it is given up for the next one: states the search for the
// way round may enter, and states the greedy chance and the count of shortest solutions may each
// remember. Counted in states, not time, so every device gives up on the same candidates and makes
// the same level.
constexpr uint64_t AROUND_NODES = 150;
constexpr size_t COUNT_STATES = 1000;

int32_t Between(levels::LevelGenerator& generator, int32_t low, int32_t high) {
    return low + static_cast<int32_t>(generator.Next() % static_cast<uint32_t>(high - low + 1));
}

bool InLength(const DNA& dna) {
    const int32_t n = static_cast<int32_t>(dna.size());
    return n >= DailyLevel::MIN_LETTERS && n <= DailyLevel::MAX_LETTERS;
}

// One candidate: a random strand and random edits of random kinds; then one kind that the direct
// way uses is taken away, and the solver's shortest way around gives the level its counts. The
// detour is what makes it as hard as the later packs.
bool Draw(levels::LevelGenerator& generator, DailyLevel& level, const DailyLevel::ScoreBand& band) {
    level.left = generator.Strand(Between(generator, DailyLevel::MIN_LETTERS, DailyLevel::MAX_LETTERS - 3));
    level.right = level.left;
    // Longer ways round come from more edits: about one a move, the detour adding the last.
    const int32_t edits =
        Between(generator, std::max(MIN_EDITS, band.minMoves - 1), std::min(MAX_EDITS + 1, band.maxMoves));
    for (int32_t e = 0; e < edits; ++e) {
        int32_t tries = 0;
        while (!generator.RandomMove(level.right, generator.RandomKind())) {
            if (++tries == EDIT_TRIES) return false;
        }
    }
    if (!InLength(level.right)) return false;
    // The true distance under the four mutations, before any search.
    const int32_t distance = levels::DamerauLevenshtein(level.left, level.right);
    if (distance < std::max(MIN_DISTANCE, band.minMoves - 2) ||
        distance > std::min(MAX_DISTANCE, band.maxMoves - 1))
        return false;

    const levels::Budget wide = levels::Budget::Of(WIDE, WIDE, WIDE, WIDE);
    const levels::SolveResult direct = levels::Solver::Solve(level.left, level.right, wide);
    if (direct.status != levels::SolveStatus::SOLVED || direct.moves.empty()) return false;
    levels::Budget without = wide;
    without[direct.moves[generator.Next() % direct.moves.size()].kind] = 0;
    // A way round longer than the daily level may be is not worth finding. It is a shortest
    // solution within the counts it uses, as those are within the counts it was found with.
    const levels::SolveResult around =
        levels::Solver::SolveWithin(level.left, level.right, without, band.maxMoves, AROUND_NODES);
    if (around.status != levels::SolveStatus::SOLVED) return false;
    const int32_t moves = static_cast<int32_t>(around.moves.size());
    if (moves < band.minMoves || moves > band.maxMoves) return false;
    level.budget = levels::CountMoves(around.moves);
    if (level.left.size() + static_cast<size_t>(level.budget[Mutation::INS]) > LevelDef::MAX_LINES)
        return false;

    // Its difficulty; a level whose solutions are too many to count has no exact score.
    level.metrics = levels::AnalyzeSolvedLevel(level.left, level.right, level.budget, around.moves, band.min,
                                               COUNT_STATES);
    if (!level.metrics.counted || level.metrics.manySolutions) return false;
    if (level.metrics.score < band.min || level.metrics.score >= band.max) return false;
    level.solution = around.moves;
    return true;
}

} // namespace

DailyLevel::ScoreBand DailyLevel::BandOf(const CalendarDate& date) {
    return WEEKDAY_BANDS[static_cast<size_t>(date.Weekday())];
}

DailyLevel DailyLevel::Make(const CalendarDate& date) {
    return MakeInBand(date, BandOf(date));
}

DailyLevel DailyLevel::MakeInBand(const CalendarDate& date, const ScoreBand& band) {
    levels::LevelGenerator generator(date.Seed());
    DailyLevel level;
    level.date = date;
    for (level.attempts = 1; !Draw(generator, level, band); ++level.attempts) {
    }
    return level;
}

LevelDef DailyLevel::ToLevelDef() const {
    LevelDef def;
    def.left = left;
    def.right = right;
    def.muts.clear();
    for (int32_t k = 0; k < MUTATION_COUNT; ++k)
        def.muts[static_cast<Mutation>(k)] = budget.counts[static_cast<size_t>(k)];
    def.diff = Difficulty(levels::DifficultyOfScore(metrics.score));
    def.number = static_cast<uint32_t>(date.day);
    def.id = ID;
    return def;
}

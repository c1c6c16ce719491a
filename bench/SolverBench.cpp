// The level solver over the shipped collection: every level solved from scratch, the whole
// collection, the slowest level of it, and the verifier's full pass. Large inputs at the solver's
// stated limits show how far it is from the collection's needs.
#include "game/puzzle/Solver.h"
#include "tools/levels/Verifier.h"

#include "game/puzzle/LevelsJson.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// The source tree: $QUARN_SOURCE_DIR, else the one this program was built from (__FILE__ can be
// relative under a compiler cache, so the build says where it is).
std::filesystem::path SourceDir() {
    if (const char* env = std::getenv("QUARN_SOURCE_DIR"); env && *env) return env;
    return QUARN_SOURCE_DIR;
}

std::string ShippedText() {
    const std::filesystem::path path = SourceDir() / "assets" / "levels" / "levels.json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ShippedLevel {
    DNA left, right;
    levels::Budget budget;
};

const std::vector<ShippedLevel>& Shipped() {
    static const std::vector<ShippedLevel> all = [] {
        std::vector<PackDef> packs;
        LevelsJson::Read(ShippedText(), packs);
        std::vector<ShippedLevel> out;
        for (const PackDef& pack : packs) {
            for (const LevelDef& level : pack.levels) {
                ShippedLevel l{level.left, level.right, {}};
                for (int32_t k = 0; k < MUTATION_COUNT; ++k)
                    l.budget.counts[k] = level.Allowed(static_cast<Mutation>(k));
                out.push_back(l);
            }
        }
        return out;
    }();
    return all;
}

// Every shipped level, solved one after the other.
void SolveShippedCollection(benchmark::State& state) {
    const auto& levels = Shipped();
    if (levels.empty()) state.SkipWithError("no shipped levels");
    uint64_t nodes = 0;
    for (auto _ : state) {
        for (const ShippedLevel& l : levels) {
            const levels::SolveResult result = levels::Solver::Solve(l.left, l.right, l.budget);
            nodes += result.nodes;
            benchmark::DoNotOptimize(result.moves.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * levels.size()));
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["nodes_per_level"] =
        static_cast<double>(nodes) /
        static_cast<double>(state.iterations() * std::max<size_t>(1, levels.size()));
}
BENCHMARK(SolveShippedCollection)->Unit(benchmark::kMillisecond);

// The shipped level that takes the solver longest, found once before timing.
void SolveSlowestShippedLevel(benchmark::State& state) {
    const auto& levels = Shipped();
    if (levels.empty()) {
        state.SkipWithError("no shipped levels");
        return;
    }
    size_t slowest = 0;
    double worst = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        levels::Solver::Solve(levels[i].left, levels[i].right, levels[i].budget);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > worst) {
            worst = seconds;
            slowest = i;
        }
    }
    const ShippedLevel& l = levels[slowest];
    uint64_t nodes = 0;
    for (auto _ : state)
        nodes = levels::Solver::Solve(l.left, l.right, l.budget).nodes;
    state.SetLabel(DNAToString(l.left) + " -> " + DNAToString(l.right));
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(SolveSlowestShippedLevel)->Unit(benchmark::kMicrosecond);

// What quarn-tool levels verify does for the whole file: parse, check and solve every level.
void VerifyShippedFile(benchmark::State& state) {
    const std::string text = ShippedText();
    for (auto _ : state) {
        const levels::VerifyReport report = levels::Verifier::VerifyText(text);
        if (!report.Passed()) state.SkipWithError("the shipped file does not verify");
        benchmark::DoNotOptimize(report.levels.data());
    }
}
BENCHMARK(VerifyShippedFile)->Unit(benchmark::kMillisecond);

// Sixteen-letter strands with eight of each kind: a random target a few edits away (arg 0 = edits)
// on fixed seeds, so every run times the same problems.
void SolveSixteenLetters(benchmark::State& state) {
    const int32_t edits = static_cast<int32_t>(state.range(0));
    std::mt19937 random(1234);
    std::vector<std::pair<DNA, DNA>> problems;
    for (int32_t i = 0; i < 20; ++i) {
        DNA left(16);
        for (ACTG& letter : left)
            letter = static_cast<ACTG>(random() % 4);
        DNA right = left;
        for (int32_t e = 0; e < edits; ++e) {
            const uint32_t n = static_cast<uint32_t>(right.size());
            switch (random() % 4) {
            case 0:
                if (n < 16) Mutate(right, Mutation::INS, random() % (n + 1), static_cast<ACTG>(random() % 4));
                break;
            case 1:
                if (n > 1) Mutate(right, Mutation::DEL, random() % n, ACTG::T);
                break;
            case 2:
                Mutate(right, Mutation::SUB, random() % n, static_cast<ACTG>(random() % 4));
                break;
            default:
                if (n > 1) Mutate(right, Mutation::INV, random() % (n - 1), ACTG::T);
                break;
            }
        }
        problems.emplace_back(left, right);
    }
    const levels::Budget budget = levels::Budget::Of(8, 8, 8, 8);
    for (auto _ : state) {
        for (const auto& [left, right] : problems) {
            benchmark::DoNotOptimize(levels::Solver::Solve(left, right, budget).moves.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * problems.size()));
}
BENCHMARK(SolveSixteenLetters)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMillisecond);

} // namespace

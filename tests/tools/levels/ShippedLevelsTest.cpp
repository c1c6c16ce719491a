#include "game/puzzle/LevelAnalysis.h"
#include "tools/levels/Verifier.h"

#include "game/puzzle/LevelsJson.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace levels {
namespace {

// The collection the game ships with, as its source file.
class ShippedLevels : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const char* source = std::getenv("QUARN_SOURCE_DIR");
        std::ifstream in(std::string(source ? source : ".") + "/assets/levels/levels.json");
        std::stringstream text;
        text << in.rdbuf();
        _text = new std::string(text.str());
        _root = new Json::Value();
        LevelsJson::Parse(*_text, *_root);
        _report = new VerifyReport(Verifier::Verify(*_root));
    }
    static void TearDownTestSuite() {
        delete _report;
        delete _root;
        delete _text;
    }

    static std::string* _text;
    static Json::Value* _root;
    static VerifyReport* _report;
};

std::string* ShippedLevels::_text = nullptr;
Json::Value* ShippedLevels::_root = nullptr;
VerifyReport* ShippedLevels::_report = nullptr;

TEST_F(ShippedLevels, PassTheVerifier) {
    ASSERT_FALSE(_text->empty()) << "assets/levels/levels.json is missing";
    std::string problems;
    for (const std::string& problem : _report->AllProblems())
        problems += problem + "\n";
    EXPECT_TRUE(_report->Passed()) << problems;
}

TEST_F(ShippedLevels, TheGameReadsWhatTheVerifierChecked) {
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(*_text, packs));
    size_t levels = 0;
    for (const PackDef& pack : packs)
        levels += pack.levels.size();
    EXPECT_GE(packs.size(), 6u);
    EXPECT_GE(levels, 120u);
    EXPECT_EQ(levels, _report->levels.size());
    for (const LevelCheck& check : _report->levels) {
        const LevelDef& level = packs.at(check.pack).levels.at(check.level);
        DNA dna = level.left;
        ASSERT_TRUE(ApplyMoves(dna, check.solution)) << check.id;
        EXPECT_EQ(dna, level.right) << check.id;
        const Budget used = CountMoves(check.solution);
        for (int32_t k = 0; k < MUTATION_COUNT; ++k)
            EXPECT_LE(used.counts[k], level.Allowed(static_cast<Mutation>(k))) << check.id;
    }
}

TEST_F(ShippedLevels, EveryLevelStatesItsIdea) {
    for (const Json::Value& pack : (*_root)["packs"]) {
        for (const Json::Value& level : pack["levels"]) {
            EXPECT_TRUE(level["idea"].isString() && !level["idea"].asString().empty())
                << level["id"].asString();
        }
    }
}

TEST_F(ShippedLevels, DifficultyGrowsFromPackToPack) {
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(*_text, packs));
    // Per pack: the mean shortest solution, the first and the last difficulty value.
    std::vector<double> meanMoves(packs.size());
    for (const LevelCheck& check : _report->levels)
        meanMoves[check.pack] += static_cast<double>(check.solution.size());
    for (size_t p = 0; p < packs.size(); ++p) {
        ASSERT_FALSE(packs[p].levels.empty());
        meanMoves[p] /= static_cast<double>(packs[p].levels.size());
        if (p == 0) continue;
        SCOPED_TRACE("pack " + std::to_string(p));
        EXPECT_GT(meanMoves[p], meanMoves[p - 1]);
        EXPECT_GE(packs[p].levels.front().diff.value, packs[p - 1].levels.front().diff.value);
        EXPECT_GE(packs[p].levels.back().diff.value, packs[p - 1].levels.back().diff.value);
    }
}

TEST_F(ShippedLevels, TutorialsLeadIntoVeryEasyLevels) {
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(*_text, packs));
    ASSERT_GE(packs.at(0).levels.size(), 8u);
    // The four levels after the tutorials: the lowest difficulty, solved in a single move.
    for (size_t l = 4; l < 8; ++l) {
        const LevelDef& level = packs[0].levels[l];
        EXPECT_EQ(level.diff.value, 0) << level.id;
        Budget budget;
        for (int32_t k = 0; k < MUTATION_COUNT; ++k)
            budget.counts[k] = level.Allowed(static_cast<Mutation>(k));
        EXPECT_EQ(AnalyzeLevel(level.left, level.right, budget).shortest, 1) << level.id;
    }
}

} // namespace
} // namespace levels

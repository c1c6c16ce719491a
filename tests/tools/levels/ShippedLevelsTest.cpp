/*
 * Checks the level collection in assets/levels/levels.json, both for correctness and for how its
 * difficulty develops. The suite loads the file once, parses it and runs the verifier, and the
 * tests share the text, the JSON tree and the report without changing them. Most tests read the
 * same text again through LevelsJson::Read and join it to the report by the pack and level indices
 * in each LevelCheck. The limits on counts, lengths and unlocking describe the present collection,
 * so editing the levels can require changing them.
 */
#include "game/puzzle/LevelAnalysis.h"
#include "tools/levels/Verifier.h"

#include "game/puzzle/LevelsJson.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace levels {
namespace {

// The collection the game ships with, as its source file.
class ShippedLevels : public ::testing::Test {
  protected:
    // Runs once before the first test, so the whole collection is verified only once. The path
    // starts at QUARN_SOURCE_DIR, or at the working directory if that is unset. A file that can't
    // be opened leaves the text empty, which PassTheVerifier reports as missing.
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

    // Static because googletest builds a new fixture object for each test, while these must
    // outlive them all. The suite's set-up and tear-down own them.
    static std::string* _text;
    static Json::Value* _root;
    static VerifyReport* _report;
};

std::string* ShippedLevels::_text = nullptr;
Json::Value* ShippedLevels::_root = nullptr;
VerifyReport* ShippedLevels::_report = nullptr;

TEST_F(ShippedLevels, PassTheVerifier) {
    ASSERT_FALSE(_text->empty()) << "assets/levels/levels.json is missing";
    // Joined into one string so that a single failure lists every problem.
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
    // The reader and the verifier must agree on the number of levels, so neither may drop one
    // unnoticed.
    EXPECT_EQ(levels, _report->levels.size());
    for (const LevelCheck& check : _report->levels) {
        const LevelDef& level = packs.at(check.pack).levels.at(check.level);
        DNA dna = level.left;
        // Replays the verifier's solution on the strands as the game reads them, so a difference
        // between the two readings shows up here.
        ASSERT_TRUE(ApplyMoves(dna, check.solution)) << check.id;
        EXPECT_EQ(dna, level.right) << check.id;
        // Compared kind by kind, since a total within the budget could still overuse one kind.
        const Budget used = CountMoves(check.solution);
        for (int32_t k = 0; k < MUTATION_COUNT; ++k)
            EXPECT_LE(used.counts[k], level.Allowed(static_cast<Mutation>(k))) << check.id;
    }
}

TEST_F(ShippedLevels, EveryLevelStatesItsIdea) {
    for (const Json::Value& pack : (*_root)["packs"]) {
        for (const Json::Value& level : pack["levels"]) {
            // A missing member is a null value and fails isString, so asString is called only on a
            // string.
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
    // Sums first. The loop below turns each sum into a mean in pack order, so the previous pack's
    // mean is ready when the next is compared.
    for (const LevelCheck& check : _report->levels)
        meanMoves[check.pack] += static_cast<double>(check.solution.size());
    for (size_t p = 0; p < packs.size(); ++p) {
        // Guards the division as well as front() and back().
        ASSERT_FALSE(packs[p].levels.empty());
        meanMoves[p] /= static_cast<double>(packs[p].levels.size());
        // The first pack has no predecessor, but its mean must be computed before it is skipped.
        if (p == 0) continue;
        SCOPED_TRACE("pack " + std::to_string(p));
        // The mean must rise strictly, while the first and last difficulty values may stay equal.
        EXPECT_GT(meanMoves[p], meanMoves[p - 1]);
        EXPECT_GE(packs[p].levels.front().diff.value, packs[p - 1].levels.front().diff.value);
        EXPECT_GE(packs[p].levels.back().diff.value, packs[p - 1].levels.back().diff.value);
    }
}

TEST_F(ShippedLevels, AfterTheLessonsTheFirstPackKeepsMoving) {
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(*_text, packs));
    const std::vector<LevelDef>& first = packs.at(0).levels;
    ASSERT_GE(first.size(), 8u);
    // The levels after the four tutorials start at the lowest difficulty; no more than three
    // single-move levels follow each other, and a two-move level comes by the third.
    constexpr size_t LESSONS = 4, MOST_SINGLES_IN_A_ROW = 3, FIRST_TWO_MOVES_BY = 3;
    EXPECT_EQ(first[LESSONS].diff.value, 0) << first[LESSONS].id;
    size_t singles = 0, firstTwoMoves = 0;
    for (size_t l = LESSONS; l < first.size(); ++l) {
        // The first pack's checks open the report, so its level index also serves as the report
        // index. The id comparison below confirms it.
        const LevelCheck& check = _report->levels.at(l);
        ASSERT_EQ(check.id, first[l].id);
        if (check.solution.size() == 1) {
            ++singles;
            EXPECT_LE(singles, MOST_SINGLES_IN_A_ROW) << first[l].id << " is one single move too many";
        } else {
            singles = 0;
            // Counted from 1 after the lessons, so 0 can mean none found yet. Index 6 gives 6 - 4
            // + 1 = 3, the latest place allowed.
            if (check.solution.size() == 2 && firstTwoMoves == 0) firstTwoMoves = l - LESSONS + 1;
        }
    }
    // Fails if no two-move level was found, which the upper limit alone would let through with 0.
    EXPECT_GE(firstTwoMoves, 1u);
    EXPECT_LE(firstTwoMoves, FIRST_TWO_MOVES_BY);
}

TEST_F(ShippedLevels, TheLastPackIsLongerStrandsOfSevenToTenMoves) {
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(*_text, packs));
    ASSERT_GE(packs.size(), 8u);
    const size_t last = packs.size() - 1;
    // Letters of the longer strand of each level, summed per pack.
    std::vector<double> letters(packs.size());
    for (const LevelCheck& check : _report->levels) {
        const LevelDef& level = packs.at(check.pack).levels.at(check.level);
        const size_t strand = std::max(level.left.size(), level.right.size());
        // Each level adds its share of the mean: in a pack of 20, a strand of 12 letters adds 0.6.
        letters[check.pack] +=
            static_cast<double>(strand) / static_cast<double>(packs[check.pack].levels.size());
        // Skips only after the sum, because the pack before the last needs its mean too.
        if (check.pack != last) continue;
        SCOPED_TRACE(check.id);
        EXPECT_GE(check.solution.size(), 7u);
        EXPECT_LE(check.solution.size(), 10u);
        EXPECT_GE(strand, 10u);
    }
    EXPECT_GT(letters[last], letters[last - 1]) << "mean strand length of the last two packs";
    EXPECT_EQ(packs[last].levels.size(), 20u);
    // Opened the way the other packs are: fourteen levels after the one before it.
    EXPECT_EQ(packs[last].levels_to_unlock, packs[last - 1].levels_to_unlock + 14);
}

} // namespace
} // namespace levels

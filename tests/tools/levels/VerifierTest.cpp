/*
 * Tests the checker of level files by building one small valid file in memory and damaging a fresh
 * copy of it in one way per case. Each damaged copy goes through the verifier, and the expected
 * wording, mostly with the place of the fault, is looked for in all reported problems. The
 * undamaged file must pass and give each level a solution of known length. The last tests feed raw
 * text, to cover parsing.
 */
#include "tools/levels/Verifier.h"

#include <gtest/gtest.h>

#include <functional>

namespace levels {
namespace {

// Builds one level as the JSON the verifier reads. The four counts come in the order ins, del,
// sub, inv, followed by the difficulty and the displayed number.
Json::Value Level(const char* id, const char* left, const char* right, int ins, int del, int sub, int inv,
                  int diff, int number) {
    Json::Value level;
    level["id"] = id;
    level["left"] = left;
    level["right"] = right;
    level["diff"] = diff;
    level["number"] = number;
    level["muts"]["ins"] = ins;
    level["muts"]["del"] = del;
    level["muts"]["sub"] = sub;
    level["muts"]["inv"] = inv;
    return level;
}

// A small file that passes: the four tutorials and one more level, then a second pack.
Json::Value GoodFile() {
    // jsoncpp creates a missing member or element on access, so taking these references is what
    // builds the "packs" array.
    Json::Value root;
    Json::Value& first = root["packs"][0];
    first["name"] = "1";
    first["levels_to_unlock"] = 0;
    // The tutorials must be solved by one fixed move each, with positions counted from 0. "ins 2
    // C" turns "ACGT" into "ACCGT", and "inv 3" swaps the T and C of "ACGTCA" to give "ACGCTA".
    // Changing a strand here breaks that match.
    first["levels"].append(Level("tuto_ins", "ACGT", "ACCGT", 1, 0, 0, 0, 0, 1));
    first["levels"].append(Level("tuto_del", "ACGT", "ACT", 0, 1, 0, 0, 0, 2));
    first["levels"].append(Level("tuto_sub", "ACGT", "ACAT", 0, 0, 1, 0, 0, 3));
    first["levels"].append(Level("tuto_inv", "ACGTCA", "ACGCTA", 0, 0, 0, 1, 0, 4));
    first["levels"].append(Level("one", "CA", "AGC", 1, 0, 0, 1, 2, 5));
    Json::Value& second = root["packs"][1];
    second["name"] = "2";
    second["levels_to_unlock"] = 3;
    // The difficulty falls from 2 to 1 and the number restarts at 1, which is accepted because
    // those orders are checked within a pack.
    second["levels"].append(Level("two", "ATTT", "TTTA", 1, 1, 0, 0, 1, 1));
    return root;
}

// Gives a level of the first pack by its index. It returns a reference, so the cases below change
// the file in place.
Json::Value& FirstLevel(Json::Value& root, Json::ArrayIndex level) {
    return root["packs"][0]["levels"][level];
}

// Looks for a piece of text in any problem. One damage may cause several problems, and the extra
// ones do not fail a case.
bool Mentions(const VerifyReport& report, const std::string& piece) {
    for (const std::string& problem : report.AllProblems()) {
        if (problem.find(piece) != std::string::npos) return true;
    }
    return false;
}

// Puts all problems in one text, so that a failed expectation shows what was reported instead.
std::string Joined(const VerifyReport& report) {
    std::string text;
    for (const std::string& problem : report.AllProblems())
        text += problem + "\n";
    return text;
}

TEST(Verifier, AcceptsAGoodFileAndGivesEachLevelItsShortestSolution) {
    const VerifyReport report = Verifier::Verify(GoodFile());
    EXPECT_TRUE(report.Passed()) << Joined(report);
    // The loop and the checks of index 5 read this list directly, so the test must stop here if
    // the size differs.
    ASSERT_EQ(report.levels.size(), 6u);
    const size_t lengths[] = {1, 1, 1, 1, 2, 2};
    for (size_t i = 0; i < report.levels.size(); ++i) {
        SCOPED_TRACE(report.levels[i].id);
        EXPECT_TRUE(report.levels[i].solved);
        EXPECT_EQ(report.levels[i].solution.size(), lengths[i]);
    }
    // The report lists levels in file order across packs, with both indexes from 0. After the five
    // levels of the first pack, entry 5 is the first level of the second.
    EXPECT_EQ(report.levels[5].pack, 1u);
    EXPECT_EQ(report.levels[5].level, 0u);
}

// Each row names a fault, applies it to the good file and gives a piece of the message it must
// cause. A change to the good file can shift the positions and numbers in these messages.
TEST(Verifier, ReportsEachFaultWithWhereItIs) {
    struct Case {
        const char* name;
        std::function<void(Json::Value&)> breakIt;
        const char* expected;
    };
    const Case cases[] = {
        {"unsolvable level", [](Json::Value& r) { FirstLevel(r, 4)["muts"]["ins"] = 0; },
         "pack 0 level 4 (one): unsolvable within ins=0 del=0 sub=0 inv=1"},
        {"unsolvable by per-kind counts",
         [](Json::Value& r) {
             // Only the counts of this throwaway level are used. "ATTT" needs three swaps to
             // become "TTTA", so two swaps and nothing else cannot solve it.
             r["packs"][1]["levels"][0]["muts"] = Level("", "", "", 0, 0, 0, 2, 0, 0)["muts"];
         },
         "pack 1 level 0 (two): unsolvable"},
        {"bad letter", [](Json::Value& r) { FirstLevel(r, 4)["right"] = "AgC"; },
         "(one): bad letter 'g' at 1 in \"right\""},
        {"strand not a text", [](Json::Value& r) { FirstLevel(r, 4)["left"] = 3; },
         "(one): \"left\" is not a text"},
        {"already solved", [](Json::Value& r) { FirstLevel(r, 4)["right"] = "CA"; },
         "(one): the level is solved before"},
        {"too tall with insertions",
         [](Json::Value& r) {
             // One insertion would solve this level, but the budget allows two, and 15 letters
             // plus 2 make 17 rows. The check is on what a player can reach, not on the solution.
             FirstLevel(r, 4) = Level("one", "ACGTACGTACGTACG", "ACGTACGTACGTACGA", 2, 0, 0, 0, 2, 5);
         },
         "(one): a strand can reach 17 rows"},
        {"count out of range", [](Json::Value& r) { FirstLevel(r, 4)["muts"]["sub"] = 9; },
         "\"muts\".sub 9 is out of range 0..8"},
        {"count missing", [](Json::Value& r) { FirstLevel(r, 4)["muts"].removeMember("del"); },
         "\"muts\".del is missing"},
        {"difficulty out of range", [](Json::Value& r) { FirstLevel(r, 4)["diff"] = 6; },
         "\"diff\" 6 is out of range 0..5"},
        {"difficulty going down", [](Json::Value& r) { FirstLevel(r, 3)["diff"] = 3; },
         "(one): difficulty 2 after 3"},
        // The swap must come before the insertion: a medium level, not a hard one.
        {"label above its score", [](Json::Value& r) { FirstLevel(r, 4)["diff"] = 3; },
         "(one): difficulty 3 but the score"},
        {"label below its score", [](Json::Value& r) { r["packs"][1]["levels"][0]["diff"] = 0; },
         "(two): difficulty 0 but the score"},
        {"number out of range", [](Json::Value& r) { FirstLevel(r, 4)["number"] = 100; },
         "\"number\" 100 is out of range 1..99"},
        {"number repeated", [](Json::Value& r) { FirstLevel(r, 4)["number"] = 4; },
         "(one): number 4 does not follow 4"},
        {"duplicate id", [](Json::Value& r) { r["packs"][1]["levels"][0]["id"] = "one"; },
         "(one): id \"one\" is used twice"},
        {"long pack name", [](Json::Value& r) { r["packs"][1]["name"] = "22"; },
         "pack 1 name \"22\" does not fit"},
        {"duplicate pack name", [](Json::Value& r) { r["packs"][1]["name"] = "1"; },
         "pack 1 name \"1\" is used by an earlier pack"},
        {"first pack locked", [](Json::Value& r) { r["packs"][0]["levels_to_unlock"] = 1; },
         "pack 0 is locked on a fresh save"},
        {"pack opens too late", [](Json::Value& r) { r["packs"][1]["levels_to_unlock"] = 5; },
         "pack 1 needs 5 completed levels"},
        {"no packs", [](Json::Value& r) { r = Json::Value(Json::objectValue); }, "no \"packs\" array"},
        {"tutorial allows more", [](Json::Value& r) { FirstLevel(r, 0)["muts"]["del"] = 1; },
         "(tuto_ins): the tutorial must allow exactly one ins and nothing else, not ins=1 del=1 sub=0 inv=0"},
        {"tutorial insertion elsewhere", [](Json::Value& r) { FirstLevel(r, 0)["right"] = "ACGCT"; },
         "(tuto_ins): the taught move \"ins 2 C\" does not turn \"ACGT\" into \"ACGCT\""},
        {"tutorial with another letter", [](Json::Value& r) { FirstLevel(r, 2)["right"] = "ACTT"; },
         "(tuto_sub): the taught move \"sub 2 A\""},
        {"tutorial inversion too short",
         [](Json::Value& r) {
             // The level is solvable by swapping G and T, but that is position 2. The taught
             // position 3 is the last letter of "ACGT" and has no right neighbour to swap with.
             FirstLevel(r, 3)["left"] = "ACGT";
             FirstLevel(r, 3)["right"] = "ACTG";
         },
         "(tuto_inv): the taught move \"inv 3\""},
        {"tutorials out of order", [](Json::Value& r) { std::swap(FirstLevel(r, 0), FirstLevel(r, 1)); },
         "level 0 of pack 0 must be the tutorial \"tuto_ins\""},
        {"tutorial id elsewhere", [](Json::Value& r) { r["packs"][1]["levels"][0]["id"] = "tuto_del"; },
         "pack 1 level 0 (tuto_del): tutorial id outside the first four levels"},
        {"too few tutorials",
         [](Json::Value& r) {
             // With only two levels left in the first pack, the second pack's requirement is
             // lowered too, so that it stays within reach and the missing tutorials are the fault
             // under test.
             r["packs"][0]["levels"].resize(2);
             r["packs"][1]["levels_to_unlock"] = 1;
         },
         "pack 0 must open with the 4 tutorial levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new good file, so no damage carries over to the next one.
        Json::Value root = GoodFile();
        c.breakIt(root);
        const VerifyReport report = Verifier::Verify(root);
        EXPECT_FALSE(report.Passed());
        EXPECT_TRUE(Mentions(report, c.expected)) << Joined(report);
    }
}

// An unfinished array must stop the check at once: exactly one problem, with no further complaints
// about missing packs or levels.
TEST(Verifier, TextThatDoesNotParseIsOneProblem) {
    const VerifyReport report = Verifier::VerifyText("{\"packs\": [");
    EXPECT_FALSE(report.Passed());
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("not valid JSON"), std::string::npos);
}

TEST(Verifier, ReadsCommentsInTheSource) {
    Json::StreamWriterBuilder writer;
    // The comment is put in front by hand, and the rest is the good file, so a failure can only
    // come from the way comments are read.
    const std::string text = "// the collection\n" + Json::writeString(writer, GoodFile());
    EXPECT_TRUE(Verifier::VerifyText(text).Passed());
}

} // namespace
} // namespace levels

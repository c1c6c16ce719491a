/*
 * Checks how level packs are read from JSON text into PackDef and LevelDef, and how the results
 * are looked up and labelled. Read appends to the vector it is given and returns false for broken
 * JSON, while well-formed text with missing or ill-typed values still succeeds and leaves
 * defaults. Levels that come from JSON start with every mutation count at 0, unlike a LevelDef
 * built in code, which has its own default counts.
 */
#include "game/puzzle/LevelsJson.h"
#include "game/puzzle/Difficulty.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

// Two packs, comments and an unknown key; the second level leaves "inv" out of its counts.
const char* const TWO_PACKS = R"json(
// levels of the test
{
    "packs": [
        {"name": "1", "levels_to_unlock": 0, "extra": true, "levels": [
            {"left": "ACG", "right": "ACCG", "id": "tuto_ins", "diff": 0, "number": 1,
             "muts": {"ins": 1, "del": 0, "sub": 0, "inv": 0}},
            {"left": "TTA", "right": "TA", "id": "second", "diff": 2, "number": 2,
             "muts": {"ins": 3, "del": 1, "sub": 2}}
        ]},
        {"name": "2", "levels_to_unlock": 5, "levels": []}
    ]
}
)json";

TEST(LevelsJson, ReadsPacksAndLevelsInFileOrder) {
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(TWO_PACKS, packs));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].name, "1");
    EXPECT_EQ(packs[0].levels_to_unlock, 0u);
    EXPECT_EQ(packs[1].name, "2");
    EXPECT_EQ(packs[1].levels_to_unlock, 5u);
    EXPECT_TRUE(packs[1].levels.empty());

    ASSERT_EQ(packs[0].levels.size(), 2u);
    const LevelDef& first = packs[0].levels[0];
    EXPECT_EQ(DNAToString(first.left), "ACG");
    EXPECT_EQ(DNAToString(first.right), "ACCG");
    EXPECT_EQ(first.id, "tuto_ins");
    EXPECT_EQ(first.diff, Difficulty(0));
    EXPECT_EQ(first.number, 1u);
    // Map equality compares keys too, so kinds given as 0 must be present as entries, not merely
    // read as 0 through Allowed.
    const std::map<Mutation, int32_t> firstMuts{
        {Mutation::INS, 1}, {Mutation::DEL, 0}, {Mutation::SUB, 0}, {Mutation::INV, 0}};
    EXPECT_EQ(first.muts, firstMuts);

    const LevelDef& second = packs[0].levels[1];
    EXPECT_EQ(second.diff, Difficulty(2));
    EXPECT_EQ(second.Allowed(Mutation::INS), 3);
    EXPECT_EQ(second.Allowed(Mutation::DEL), 1);
    EXPECT_EQ(second.Allowed(Mutation::SUB), 2);
    // A kind left out of "muts" is unavailable, not the built-in default of 2.
    EXPECT_EQ(second.Allowed(Mutation::INV), 0);
}

TEST(LevelsJson, AppendsWithoutClearing) {
    // One default pack is already there, so the two that are read land at indexes 1 and 2.
    std::vector<PackDef> packs(1);
    ASSERT_TRUE(LevelsJson::Read(TWO_PACKS, packs));
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(packs[1].name, "1");
}

TEST(LevelsJson, TextsThatYieldNoPacks) {
    // Broken texts stand beside valid ones whose "packs" is absent, a number or an object. The
    // loop checks only that no pack appears; the return value is checked below for one text of
    // each sort.
    const char* const texts[] = {
        "", "{\"packs\": [", "not json", "[]", "{}", "{\"packs\": 3}", "{\"packs\": {\"name\": \"1\"}}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::vector<PackDef> packs;
        LevelsJson::Read(text, packs);
        EXPECT_TRUE(packs.empty());
    }
    std::vector<PackDef> packs;
    // The return value tells whether the text could be parsed, not whether it held packs, so an
    // empty vector may come with true.
    EXPECT_FALSE(LevelsJson::Read("{\"packs\": [", packs));
    EXPECT_TRUE(LevelsJson::Read("{}", packs));
}

// An array element of the wrong type is not dropped: the 17 becomes a default pack and "not a
// level" a default level, so later entries keep their positions. Negative values for unsigned
// fields read as 0 and do not wrap around to huge numbers.
TEST(LevelsJson, IllTypedValuesReadAsDefaults) {
    const char* const text = R"json({"packs": [
        {"name": 7, "levels_to_unlock": -3, "levels": [
            {"left": ["A"], "right": 12, "id": false, "diff": "2", "number": -4, "muts": {"ins": "2", "del": 1.5, "sub": 2.0}},
            {"muts": [1, 2]},
            "not a level"
        ]},
        {"levels": {"left": "A"}},
        17
    ]})json";
    std::vector<PackDef> packs;
    ASSERT_TRUE(LevelsJson::Read(text, packs));
    // Three entries give three packs. The second has an object where the level list belongs, so
    // its list stays empty.
    ASSERT_EQ(packs.size(), 3u);
    for (const PackDef& pack : packs) {
        EXPECT_EQ(pack.name, "");
        EXPECT_EQ(pack.levels_to_unlock, 0u);
    }
    EXPECT_TRUE(packs[1].levels.empty());
    ASSERT_EQ(packs[0].levels.size(), 3u);
    // SUB is left out of this loop because the first level has a valid 2.0 there. Its "del" of 1.5
    // reads as 0 and is not cut to 1, and the text "2" for "ins" is not converted.
    for (const LevelDef& level : packs[0].levels) {
        EXPECT_TRUE(level.left.empty());
        EXPECT_TRUE(level.right.empty());
        EXPECT_EQ(level.id, "");
        EXPECT_EQ(level.diff, Difficulty(0));
        EXPECT_EQ(level.number, 0u);
        EXPECT_EQ(level.Allowed(Mutation::INS), 0);
        EXPECT_EQ(level.Allowed(Mutation::DEL), 0);
        EXPECT_EQ(level.Allowed(Mutation::INV), 0);
    }
    // A whole number written as a float is still that number.
    EXPECT_EQ(packs[0].levels[0].Allowed(Mutation::SUB), 2);
}

TEST(LevelsJson, BadStrandCharactersAreSkippedAndLogged) {
    engine::LogCapture log;
    std::vector<PackDef> packs;
    // Reading goes on past a bad character: the level is kept with the remaining letters, and Read
    // still returns true.
    ASSERT_TRUE(LevelsJson::Read(R"({"packs": [{"levels": [{"left": "AxC", "right": "G G"}]}]})", packs));
    const LevelDef& level = packs.at(0).levels.at(0);
    EXPECT_EQ(DNAToString(level.left), "AC");
    EXPECT_EQ(DNAToString(level.right), "GG");
    EXPECT_TRUE(log.contains("invalid character! x"));
    EXPECT_TRUE(log.contains("invalid character!  "));
}

// These counts apply to levels made without JSON. A kind outside the enum is allowed 0 times.
TEST(LevelDef, BuiltInCodeHasTheDefaultCounts) {
    const LevelDef level;
    EXPECT_EQ(level.Allowed(Mutation::INS), 40);
    EXPECT_EQ(level.Allowed(Mutation::DEL), 2);
    EXPECT_EQ(level.Allowed(Mutation::SUB), 1);
    EXPECT_EQ(level.Allowed(Mutation::INV), 2);
    EXPECT_EQ(level.Allowed(static_cast<Mutation>(9)), 0);
}

TEST(Difficulty, LabelsAndBadges) {
    struct Case {
        int32_t value;
        const char* locId;
        const char* sprite;
    };
    // The label falls back to EXTREME for values outside 0 to 4, negative ones included, but the
    // sprite name uses the raw number: 7 gives EXTREME with diff_7.png.
    const Case cases[] = {
        {0, "VERYEASY", "diff_0.png"}, {1, "EASY", "diff_1.png"},      {2, "MEDIUM", "diff_2.png"},
        {3, "HARD", "diff_3.png"},     {4, "VERYHARD", "diff_4.png"},  {5, "EXTREME", "diff_5.png"},
        {7, "EXTREME", "diff_7.png"},  {-1, "EXTREME", "diff_-1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Difficulty(c.value).LocId(), c.locId);
        EXPECT_EQ(Difficulty(c.value).Sprite(), c.sprite);
    }
}

TEST(PackDefs, FindPackReturnsTheFirstExactMatch) {
    // Packs is shared by the whole program and Read appends, so it is emptied first to make the
    // indexes below hold, and again at the end so that later tests do not find these packs.
    PackDefs::Packs.clear();
    ASSERT_TRUE(LevelsJson::Read(R"({"packs": [{"name": "a", "levels_to_unlock": 1},
        {"name": "b"}, {"name": "a", "levels_to_unlock": 2}]})",
                                 PackDefs::Packs));
    const PackDef* found = PackDefs::FindPack("a");
    ASSERT_NE(found, nullptr);
    // The result points into the Packs vector itself, so it is valid only until the vector is
    // cleared or reallocates. Of the two packs named "a" the earlier is returned.
    EXPECT_EQ(found, &PackDefs::Packs[0]);
    EXPECT_EQ(PackDefs::FindPack("b"), &PackDefs::Packs[1]);
    // Names are compared with case, and a name that no pack has gives null.
    EXPECT_EQ(PackDefs::FindPack("A"), nullptr);
    EXPECT_EQ(PackDefs::FindPack(""), nullptr);
    PackDefs::Packs.clear();
}

} // namespace

/*
 * Checks the strand type and its edits: text is turned into letters, Mutate changes the strand in
 * place, and the result is turned back into text for comparison. Most cases sit at the ends of a
 * valid range or just outside the enums, where the lookups answer with an empty string, false or
 * black and an unknown mutation changes nothing.
 */
#include "game/puzzle/ACTG.h"
#include "game/puzzle/LetterColors.h"
#include "game/puzzle/Mutation.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(StringToDNA, ReadsTheFourLettersInTheirNumericOrder) {
    engine::LogCapture log;
    const DNA dna = StringToDNA("TCAG");
    ASSERT_EQ(dna.size(), 4u);
    // The enum values follow the order T, C, A, G as 0 to 3, so each letter of the text must equal
    // its own index.
    for (int32_t i = 0; i < ACTG_COUNT; ++i)
        EXPECT_EQ(static_cast<int32_t>(dna[i]), i);
    EXPECT_EQ(log.text(), "");
}

TEST(StringToDNA, SkipsAndLogsEveryOtherCharacter) {
    struct Case {
        const char* text;
        const char* kept;
        std::vector<const char*> logged;
    };
    // Lower case is not accepted, so "tcag" yields an empty strand and four messages. For the
    // space in "A C1" the message ends in two spaces: the separator and the character itself.
    const Case cases[] = {
        {"tcag",
         "",
         {"invalid character! t", "invalid character! c", "invalid character! a", "invalid character! g"}},
        {"AXG", "AG", {"invalid character! X"}},
        {"A C1", "AC", {"invalid character!  ", "invalid character! 1"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::LogCapture log;
        EXPECT_EQ(DNAToString(StringToDNA(c.text)), c.kept);
        for (const char* line : c.logged)
            EXPECT_EQ(log.count(line), 1u) << line;
        // The total must match as well, so a message beyond the listed ones fails the case.
        EXPECT_EQ(log.count("invalid character!"), c.logged.size());
    }
}

TEST(ACTGToChar, NamesEachLetterAndNothingOutsideThem) {
    EXPECT_EQ(ACTGToChar(ACTG::T), "T");
    EXPECT_EQ(ACTGToChar(ACTG::C), "C");
    EXPECT_EQ(ACTGToChar(ACTG::A), "A");
    EXPECT_EQ(ACTGToChar(ACTG::G), "G");
    EXPECT_EQ(ACTGToChar(static_cast<ACTG>(4)), "");
    EXPECT_EQ(ACTGToChar(static_cast<ACTG>(-1)), "");
}

// For a strand of n letters, INS takes positions 0 to n, DEL and SUB 0 to n - 1, and INV 0 to n -
// 2, because it exchanges the letters at pos and pos + 1. DEL and INV ignore the letter argument,
// so the one in their rows is only a filler.
TEST(Mutate, AppliesEachKindAtTheEdgesOfItsRange) {
    struct Case {
        const char* before;
        Mutation mutation;
        uint32_t pos;
        ACTG letter;
        const char* after;
    };
    const Case cases[] = {
        {"ACG", Mutation::INS, 0, ACTG::T, "TACG"},
        {"ACG", Mutation::INS, 1, ACTG::T, "ATCG"},
        {"ACG", Mutation::INS, 3, ACTG::T, "ACGT"}, // position n appends
        {"", Mutation::INS, 0, ACTG::G, "G"},
        {"ACG", Mutation::DEL, 0, ACTG::T, "CG"},
        {"ACG", Mutation::DEL, 2, ACTG::T, "AC"},
        {"A", Mutation::DEL, 0, ACTG::T, ""},
        {"ACG", Mutation::SUB, 0, ACTG::T, "TCG"},
        {"ACG", Mutation::SUB, 2, ACTG::T, "ACT"},
        {"ACG", Mutation::SUB, 1, ACTG::C, "ACG"}, // the letter already there
        {"ACG", Mutation::INV, 0, ACTG::T, "CAG"},
        {"ACGT", Mutation::INV, 2, ACTG::C, "ACTG"}, // n - 2 exchanges the last two
        {"AAG", Mutation::INV, 0, ACTG::T, "AAG"},   // equal letters
        {"ACG", static_cast<Mutation>(4), 0, ACTG::T, "ACG"},
        {"ACG", static_cast<Mutation>(-1), 1, ACTG::T, "ACG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + MutationShortId(c.mutation) + " " + std::to_string(c.pos));
        DNA dna = StringToDNA(c.before);
        Mutate(dna, c.mutation, c.pos, c.letter);
        EXPECT_EQ(DNAToString(dna), c.after);
    }
}

TEST(Mutate, InsertionLetterLandsAtThePositionGiven) {
    // Inserting before index p puts the new letter at index p, for every gap of the strand.
    const DNA base = StringToDNA("TCAG");
    // The bound is inclusive because four letters have five gaps, the last one behind the final
    // letter.
    for (uint32_t p = 0; p <= base.size(); ++p) {
        DNA dna = base;
        Mutate(dna, Mutation::INS, p, ACTG::A);
        // Must stop the test on failure: for p = 4 the next line reads index 4, which exists only
        // if the strand has grown to five.
        ASSERT_EQ(dna.size(), base.size() + 1);
        EXPECT_EQ(dna[p], ACTG::A);
        // Letters before p keep their index and the others move up by one. With p = 1, TCAG
        // becomes TACAG, so base[1] is found at dna[2].
        for (uint32_t i = 0; i < base.size(); ++i)
            EXPECT_EQ(dna[i < p ? i : i + 1], base[i]);
    }
}

TEST(Mutation, IdsAndTwoRowKinds) {
    struct Case {
        Mutation mutation;
        const char* shortId;
        const char* locId;
        bool twoRows;
    };
    // Only insertion and inversion count as two-row kinds. A value outside the enum gets empty ids
    // and false instead of falling into one of the four.
    const Case cases[] = {
        {Mutation::INS, "ins", "insertion", true},     {Mutation::DEL, "del", "deletion", false},
        {Mutation::SUB, "sub", "substitution", false}, {Mutation::INV, "inv", "inversion", true},
        {static_cast<Mutation>(4), "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.mutation));
        EXPECT_EQ(MutationShortId(c.mutation), c.shortId);
        EXPECT_EQ(MutationLocId(c.mutation), c.locId);
        EXPECT_EQ(TwoRowsMutation(c.mutation), c.twoRows);
    }
}

TEST(LetterColors, LightAndDarkPerLetterAndBlackOutside) {
    struct Case {
        ACTG letter;
        engine::Color3B light;
        engine::Color3B dark;
    };
    const Case cases[] = {
        {ACTG::T, {255, 22, 76}, {191, 24, 79}},      {ACTG::C, {252, 239, 44}, {254, 166, 2}},
        {ACTG::A, {0, 230, 59}, {0, 135, 82}},        {ACTG::G, {58, 169, 255}, {33, 85, 181}},
        {static_cast<ACTG>(4), {0, 0, 0}, {0, 0, 0}}, {static_cast<ACTG>(-1), {0, 0, 0}, {0, 0, 0}},
    };
    // The second argument of Of selects the dark shade. Values on both sides of the enum, 4 and
    // -1, give black for either shade.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.letter));
        EXPECT_EQ(LetterColors::Of(c.letter, false), c.light);
        EXPECT_EQ(LetterColors::Of(c.letter, true), c.dark);
    }
}

} // namespace

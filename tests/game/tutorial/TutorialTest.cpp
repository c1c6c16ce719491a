/*
 * Checks how a level's id switches a tutorial on and what the tutorial then narrows: the mutation
 * buttons, the position that can be confirmed, the letter to use, and the instruction text with
 * its height. Apart from the id lookup, the tests build a fresh Tutorial through ForLevel and only
 * query it, so nothing carries over between lessons.
 */
#include "game/tutorial/Tutorial.h"

#include "game/canvas/PixelRenderer.h"
#include "game/puzzle/LevelDef.h"

#include <gtest/gtest.h>

namespace {

// Only the id is filled in, so whatever the tutorial answers follows from the id and not from
// strands or allowed moves.
Tutorial ForLevel(const std::string& id) {
    LevelDef level;
    level.id = id;
    Tutorial tutorial;
    tutorial.Setup(level);
    return tutorial;
}

constexpr Mutation ALL[] = {Mutation::INS, Mutation::DEL, Mutation::SUB, Mutation::INV};
constexpr int32_t H = PixelRenderer::CANVAS_HEIGHT;

TEST(Tutorial, OnlyTheExactIdsTeach) {
    EXPECT_EQ(Tutorial::KindForLevelId("tuto_ins"), static_cast<int32_t>(Mutation::INS));
    EXPECT_EQ(Tutorial::KindForLevelId("tuto_del"), static_cast<int32_t>(Mutation::DEL));
    EXPECT_EQ(Tutorial::KindForLevelId("tuto_sub"), static_cast<int32_t>(Mutation::SUB));
    EXPECT_EQ(Tutorial::KindForLevelId("tuto_inv"), static_cast<int32_t>(Mutation::INV));
    // Near misses: a letter too many, other capitals, a missing ending. The whole id has to match,
    // case included.
    for (const char* id : {"", "tuto_insx", "Tuto_ins", "tuto_INS", "tuto_", "level_3"})
        EXPECT_EQ(Tutorial::KindForLevelId(id), Tutorial::NONE) << id;
}

TEST(Tutorial, NoTutorialLeavesEveryControl) {
    const Tutorial tutorial = ForLevel("tuto_ins2");
    EXPECT_FALSE(tutorial.IsRunning());
    for (Mutation mutation : ALL) EXPECT_TRUE(tutorial.ShowMutationButton(mutation));
    for (int32_t position = 0; position < 6; ++position) EXPECT_TRUE(tutorial.ShowValidButton(position));
    // Starts at a value the call has to overwrite: with no text to show, y comes back as 0 rather
    // than being left alone.
    int32_t y = 99;
    EXPECT_EQ(tutorial.GetInstructions(UI_MODE_CHOOSE_MUTATION, true, y), "");
    EXPECT_EQ(y, 0);
}

TEST(Tutorial, NarrowsToTheTaughtMove) {
    struct Case {
        const char* id;
        Mutation taught;
        int32_t validAt;
        ACTG letter;
    };
    for (const Case& c : {Case{"tuto_ins", Mutation::INS, 2, ACTG::C}, Case{"tuto_del", Mutation::DEL, 2, ACTG::A},
                          Case{"tuto_sub", Mutation::SUB, 2, ACTG::A}, Case{"tuto_inv", Mutation::INV, 3, ACTG::A}}) {
        const Tutorial tutorial = ForLevel(c.id);
        ASSERT_TRUE(tutorial.IsRunning()) << c.id;
        // Exactly one of the four buttons stays, the one for the taught mutation.
        for (Mutation mutation : ALL) EXPECT_EQ(tutorial.ShowMutationButton(mutation), mutation == c.taught) << c.id;
        // Of positions 0 to 5 a single one can be confirmed, for instance only 3 in the inversion
        // lesson.
        for (int32_t position = 0; position < 6; ++position)
            EXPECT_EQ(tutorial.ShowValidButton(position), position == c.validAt) << c.id << " " << position;
        EXPECT_EQ(tutorial.GetACTGToUse(), c.letter) << c.id;
    }
}

// Without a localisation loaded the texts are their ids, which shows which text was chosen.
TEST(Tutorial, InstructionsFollowTheStep) {
    int32_t y = 0;
    const Tutorial insertion = ForLevel("tuto_ins");
    // The flag says whether the chosen position is the valid one; y is filled in by the same call,
    // counted down from the top of the canvas.
    EXPECT_EQ(insertion.GetInstructions(UI_MODE_CHOOSE_MUTATION, false, y), "tuto_ins");
    EXPECT_EQ(y, H - 49);
    EXPECT_EQ(insertion.GetInstructions(UI_MODE_CHOOSE_POSITION, false, y), "tuto_select_ins");
    EXPECT_EQ(y, H - 70);
    // Reaching the taught position switches to the confirm text, higher up.
    EXPECT_EQ(insertion.GetInstructions(UI_MODE_CHOOSE_POSITION, true, y), "tuto_valid");
    EXPECT_EQ(y, H - 52);
    // The letter step has no text of its own, even with the flag set, and y falls back to 0.
    EXPECT_EQ(insertion.GetInstructions(UI_MODE_CHOOSE_LETTER, true, y), "");
    EXPECT_EQ(y, 0);

    // Only the deletion lesson opens with the general help and a blank line.
    EXPECT_EQ(ForLevel("tuto_del").GetInstructions(UI_MODE_CHOOSE_MUTATION, false, y), "help_text\n\ntuto_del");
    EXPECT_EQ(ForLevel("tuto_inv").GetInstructions(UI_MODE_CHOOSE_POSITION, false, y), "tuto_select_inv");
}

} // namespace

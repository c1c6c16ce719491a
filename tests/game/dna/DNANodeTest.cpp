/*
 * Runs the strand view in a test canvas and reads back the positions, colours and visibility of
 * its beads, rungs, letters and arrows. Tests put a node on stage with Make, change its animation,
 * selection or letters, and then need a Frame before they look, since the rows are brought up to
 * date by the node's update. Most expected heights are built from DNANode::GetY, which has its own
 * table of plain numbers first. The play context source and SaveData::Main are static, so tests
 * that set them must put them back.
 */
#include "game/dna/DNANode.h"

#include "game/progress/SaveData.h"

#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/text/kvLabel.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <cmath>
#include <string>

using canvastest::GameDataFixture;

namespace {

struct RowCase {
    int row, count, y;
};

class GetYTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(GetYTest, RowsAreSixPixelsApartAroundTheMiddle) {
    const RowCase& c = GetParam();
    EXPECT_EQ(DNANode::GetY(c.row, c.count), c.y);
}

// The values fit 3 * count - 6 - 6 * row: row 2 of 5 gives 15 - 6 - 12 = -3. Row 0 of 0 and row 5
// of 5 lie one past the last row, a place an insertion can point at.
INSTANTIATE_TEST_SUITE_P(Rows, GetYTest,
                         ::testing::Values(RowCase{0, 4, 6}, RowCase{1, 4, 0}, RowCase{2, 4, -6},
                                           RowCase{3, 4, -12}, RowCase{0, 5, 9}, RowCase{2, 5, -3},
                                           RowCase{4, 5, -15}, RowCase{0, 0, -6}, RowCase{5, 5, -21}));

TEST(DNAColor, LettersTakeThePaletteAndUnknownIsBlack) {
    EXPECT_EQ(DNANode::Color(ACTG::T, false), PixelRenderer::LightRed);
    EXPECT_EQ(DNANode::Color(ACTG::C, true), PixelRenderer::Orange);
    EXPECT_EQ(DNANode::Color(ACTG::G, true), PixelRenderer::DarkBlue);
    // 7 is outside the four letters, so the lookup must not index a palette with it unchecked.
    EXPECT_EQ(DNANode::Color(static_cast<ACTG>(7), false), engine::Color3B::BLACK);
}

// A strand view in the running canvas, with the real sheet and font.
class StrandView : public GameDataFixture {
  protected:
    // The node has to be a child of the renderer for its clock and rows to be updated. Use the
    // returned pointer only while the node stays there, or hold it in a RefPtr.
    DNANode* Make(const std::string& letters, DNALettersPos pos = DNA_LETTERS_RIGHT) {
        DNANode* node = DNANode::create(StringToDNA(letters), pos);
        node->setPosition(40, 100);
        renderer->addChild(node, 0);
        return node;
    }
    void TearDown() override {
        // The source is static and may hold a lambda that refers to locals of a finished test, so
        // it is dropped before the next node can call it.
        DNANode::SetPlayContextSource(nullptr);
        GameDataFixture::TearDown();
    }
    static bool IsFrame(engine::Sprite* sprite, const char* name) {
        return sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name));
    }
};

TEST_F(StrandView, StillRowsStandAtRestWithLettersBeside) {
    // The literals are of type const char*, so each turn builds its own string. A short and a long
    // strand check that the layout follows the row count.
    for (const std::string letters : {"TCAG", "TTAGGCATACGCCAGC"}) {
        DNANode* node = Make(letters);
        Frame();
        const int n = static_cast<int>(letters.size());
        ASSERT_EQ(node->GetLines().size(), letters.size());
        for (int j = 0; j < n; ++j) {
            const DNALine& line = node->GetLines()[static_cast<size_t>(j)];
            const float y = static_cast<float>(DNANode::GetY(j, n));
            const ACTG letter = node->GetDNA()[static_cast<size_t>(j)];
            // The beads rest 15 to either side of x = -3, at -18 and 12; the turning tests build
            // on these numbers.
            EXPECT_EQ(line.leftBead->getPosition(), engine::Vec2(-18, y - 2)) << letters << j;
            EXPECT_EQ(line.rightBead->getPosition(), engine::Vec2(12, y - 2));
            EXPECT_TRUE(IsFrame(line.leftBead, "circle5.png") && IsFrame(line.rightBead, "circle5.png"));
            // The opposite signs make the two rungs run in opposite directions.
            EXPECT_FLOAT_EQ(line.firstRung->getScaleX(), -5);
            EXPECT_FLOAT_EQ(line.secondRung->getScaleX(), 5);
            EXPECT_EQ(line.letter->getString(), ACTGToChar(letter));
            EXPECT_EQ(line.letter->getPosition(), engine::Vec2(20, y - 2));
            EXPECT_EQ(line.leftBead->getColor(), DNANode::Color(letter, false));
            // The complement pairs T with A and C with G.
            const ACTG complement = static_cast<ACTG>((static_cast<int>(letter) + 2) % 4);
            // Two steps on in a ring of four is its own inverse: 1 gives 3, and 3 gives (3 + 2) %
            // 4 = 1. The pairing therefore works from either side.
            EXPECT_EQ(line.rightBead->getColor(), DNANode::Color(complement, false));
            EXPECT_EQ(line.secondRung->getColor(), DNANode::Color(complement, true));
        }
        EXPECT_FALSE(node->GetFirstArrow()->isVisible());
        // Leaves the stage empty for the next strand.
        node->removeFromParent();
    }
}

TEST_F(StrandView, LettersOnTheLeftOrHidden) {
    DNANode* left = Make("TC", DNA_LETTERS_LEFT);
    DNANode* hidden = Make("TC", DNA_LETTERS_HIDDEN);
    Frame();
    EXPECT_EQ(left->GetLines()[0].letter->getPositionX(), -22);
    EXPECT_TRUE(left->GetLines()[0].letter->isVisible());
    // Hiding concerns the letters alone: the label still exists in its row, and the beads are
    // still drawn.
    EXPECT_FALSE(hidden->GetLines()[1].letter->isVisible());
    EXPECT_TRUE(hidden->GetLines()[1].leftBead->isVisible());
}

TEST_F(StrandView, QuarterTurnPutsTheLargeLeftBeadInFront) {
    DNANode* node = Make("TCAG");
    // Must come before SetClock: turning starts from the clock at this call, so with the order
    // swapped row 0 would still be at rest.
    node->Animate(DNA_ANIM_TURNING, 0);
    node->SetClock(0.75f - 1.0f / 60); // one frame later: a quarter turn for row 0
    Frame();
    const DNALine& row0 = node->GetLines()[0];
    // A full turn takes 3 s, so 0.75 s is a quarter. Both beads then meet at the middle between
    // -18 and 12, which is -3.
    EXPECT_NEAR(row0.leftBead->getPositionX(), -3, 1e-4);
    EXPECT_NEAR(row0.rightBead->getPositionX(), -3, 1e-4);
    // The frame changes with depth: the near bead is larger and the far one smaller than
    // circle5.png at rest.
    EXPECT_TRUE(IsFrame(row0.leftBead, "circle7.png"));
    EXPECT_TRUE(IsFrame(row0.rightBead, "circle3.png"));
    // With both beads at the same x, the draw order alone decides which one is seen in front.
    EXPECT_GT(row0.leftBead->getLocalZOrder(), row0.rightBead->getLocalZOrder());
}

TEST_F(StrandView, RowsStartTurningOneAfterAnother) {
    DNANode* node = Make("TCAG");
    Frame();
    node->Animate(DNA_ANIM_TURNING, 0); // from the clock now
    for (int i = 0; i < 6; ++i)
        Frame(0.02f); // 0.12 s: row 0 turns, row 1 waits until 0.18 s
    EXPECT_GT(node->AngleFromT(0), 0);
    // A negative angle means the row's start is still ahead. The bead must then stay at rest, as
    // checked below, and not turn backwards.
    EXPECT_LT(node->AngleFromT(1), 0);
    EXPECT_NE(node->GetLines()[0].leftBead->getPositionX(), -18);
    EXPECT_EQ(node->GetLines()[1].leftBead->getPositionX(), -18);
}

TEST_F(StrandView, StoppingEndsOnTheNextWholeTurn) {
    DNANode* node = Make("TC");
    node->Animate(DNA_ANIM_TURNING, 0);
    Frame(1.0f); // a third of a turn
    node->Animate(DNA_ANIM_STOPPING, 0);
    // Ten seconds is more than three whole turns, enough for the later second row to finish as
    // well.
    for (int i = 0; i < 10; ++i)
        Frame(1.0f);
    // Compared without a tolerance: a stopped row stands exactly at rest, not merely near it.
    EXPECT_EQ(node->GetLines()[0].leftBead->getPositionX(), -18);
    EXPECT_EQ(node->GetLines()[1].leftBead->getPositionX(), -18);
}

TEST_F(StrandView, UpdatesOnlyWhileOnStage) {
    DNANode* node = DNANode::create(StringToDNA("TC"), DNA_LETTERS_RIGHT);
    // Keeps the node alive while it has no parent, both before addChild and after
    // removeFromParent.
    engine::RefPtr<DNANode> hold(node);
    Frame(0.5f);
    EXPECT_EQ(node->GetClock(), 0);
    renderer->addChild(node, 0);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(node->GetClock(), 0.5f);
    node->removeFromParent();
    Frame(0.5f);
    // Leaving the stage pauses the clock and keeps its value; it does not start again from 0.
    EXPECT_FLOAT_EQ(node->GetClock(), 0.5f);
}

struct SelectionCase {
    const char* name;
    const char* letters;
    // A row for most kinds. For an insertion it is the gap before that row, so it may equal the
    // row count.
    uint32_t selection;
    Mutation kind;
    int whiteRows[2]; // -1: none
    int firstArrowRow;
    int secondArrowRow; // -1: hidden
};

// StrandView is a plain fixture, so the parameter comes in through the separate interface class.
class Selection : public StrandView, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, WhiteRowsAndArrows) {
    const SelectionCase& c = GetParam();
    DNANode* node = Make(c.letters);
    node->SetSelection(c.selection, c.kind);
    Frame();
    const int n = static_cast<int>(node->GetDNA().size());
    const bool ins = c.kind == Mutation::INS;
    for (int j = 0; j < n; ++j) {
        const DNALine& line = node->GetLines()[static_cast<size_t>(j)];
        const bool white = j == c.whiteRows[0] || j == c.whiteRows[1];
        const ACTG letter = node->GetDNA()[static_cast<size_t>(j)];
        // Comparing the two truths catches a row that is wrongly white as well as one that should
        // be.
        EXPECT_EQ(line.leftBead->getColor() == engine::Color3B::WHITE, white) << j;
        EXPECT_EQ(line.firstRung->getColor() == engine::Color3B::WHITE, white) << j;
        EXPECT_EQ(line.letter->getColor(), DNANode::Color(letter, false)) << j;
        // Selected rows step right by 3, except around an insertion gap, which opens by a pixel.
        int y = DNANode::GetY(j, n);
        // An insertion at 2 in TCAG lifts row 1 from 0 to 1 and lowers row 2 from -6 to -7.
        if (white && ins) y += j + 1 == static_cast<int>(c.selection) ? 1 : -1;
        const float x = white && !ins ? 3.0f : 0.0f;
        EXPECT_EQ(line.firstRung->getPosition(), engine::Vec2(x, static_cast<float>(y))) << j;
    }
    const float arrowX = (ins ? 0.0f : 3.0f) + DNANode::MAX_HWIDTH + 10;
    // For a deletion the arrow is level with the beads, 2 below the row. For an insertion at 2 it
    // stands at -6 + 1 = -5, level with the middle of the gap between the beads of rows 1 and 2.
    const int arrowDy = ins ? 1 : -2;
    ASSERT_TRUE(node->GetFirstArrow()->isVisible());
    EXPECT_EQ(node->GetFirstArrow()->getPosition(),
              engine::Vec2(arrowX, static_cast<float>(DNANode::GetY(c.firstArrowRow, n) + arrowDy)));
    EXPECT_EQ(node->GetArrowY(c.firstArrowRow), DNANode::GetY(c.firstArrowRow, n) + arrowDy);
    EXPECT_EQ(node->GetSecondArrow()->isVisible(), c.secondArrowRow != -1);
    if (c.secondArrowRow != -1) {
        EXPECT_EQ(node->GetSecondArrow()->getPositionY(), DNANode::GetY(c.secondArrowRow, n) + arrowDy);
    }
}

// Insertions cover the inside, both ends and an empty strand. At the ends just one neighbour turns
// white; with no letters there is none and only the arrow is checked. The names use underscores
// because GoogleTest allows only letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Selection,
    ::testing::Values(SelectionCase{"deletion", "TCAG", 2, Mutation::DEL, {2, -1}, 2, -1},
                      SelectionCase{"substitution", "TCAG", 0, Mutation::SUB, {0, -1}, 0, -1},
                      SelectionCase{"inversion", "TCAG", 1, Mutation::INV, {1, 2}, 1, 2},
                      SelectionCase{"insertion_inside", "TCAG", 2, Mutation::INS, {1, 2}, 2, -1},
                      SelectionCase{"insertion_first", "TCAG", 0, Mutation::INS, {0, -1}, 0, -1},
                      SelectionCase{"insertion_after_last", "TCAG", 4, Mutation::INS, {3, -1}, 4, -1},
                      SelectionCase{"insertion_empty", "", 0, Mutation::INS, {-1, -1}, 0, -1}),
    [](const ::testing::TestParamInfo<SelectionCase>& p) { return std::string(p.param.name); });

TEST_F(StrandView, EmptyStrandInsertionArrowStandsAtMinusFive) {
    DNANode* node = Make("");
    node->SetSelection(0, Mutation::INS);
    Frame();
    EXPECT_TRUE(node->GetLines().empty());
    // GetY(0, 0) is -6 and an insertion adds 1. Written as a number, it does not depend on GetY as
    // the table above does.
    EXPECT_EQ(node->GetFirstArrow()->getPositionY(), -5);
}

TEST_F(StrandView, ClearedSelectionHidesTheArrows) {
    DNANode* node = Make("TCAG");
    // An inversion shows both arrows, so the clearing below has both to hide.
    node->SetSelection(1, Mutation::INV);
    Frame();
    // The largest uint32_t value stands for no selection; 0 could not, as it is the first row.
    node->SetSelection(static_cast<uint32_t>(-1), Mutation::DEL);
    Frame();
    EXPECT_FALSE(node->GetFirstArrow()->isVisible());
    EXPECT_FALSE(node->GetSecondArrow()->isVisible());
    EXPECT_NE(node->GetLines()[1].leftBead->getColor(), engine::Color3B::WHITE);
}

TEST_F(StrandView, DeletedRowsAreHiddenThenShownAgain) {
    DNANode* node = Make("TCAG");
    Frame();
    // Remembered to show later that the row is reused and not built anew.
    const engine::Sprite* lastBead = node->GetLines()[3].leftBead;
    // Changes the node's own letters in place, leaving CAG. The next Frame brings the rows in
    // line, with the fourth kept but hidden.
    Mutate(node->GetDNA(), Mutation::DEL, 0, ACTG::T);
    Frame();
    ASSERT_EQ(node->GetLines().size(), 4u);
    EXPECT_FALSE(node->GetLines()[3].leftBead->isVisible());
    EXPECT_FALSE(node->GetLines()[3].letter->isVisible());
    EXPECT_EQ(node->GetLines()[0].letter->getString(), "C");
    // Position 3 is just after the last letter, so CAG becomes CAGG and the hidden row is needed
    // again.
    Mutate(node->GetDNA(), Mutation::INS, 3, ACTG::G);
    Frame();
    ASSERT_EQ(node->GetLines().size(), 4u);
    EXPECT_EQ(node->GetLines()[3].leftBead, lastBead);
    EXPECT_TRUE(lastBead->isVisible());
    EXPECT_EQ(node->GetLines()[3].letter->getString(), "G");
}

TEST_F(StrandView, AnimationsSettingFreezesLevelPlayStrands) {
    SaveData save;
    // Main is static and is about to point at a local, so the old value is kept and put back at
    // the end.
    SaveData* previous = SaveData::Main;
    SaveData::Main = &save;
    DNANode* player = Make("TC");
    DNANode* target = Make("TC");
    DNANode::PlayContext context{true, false, player};
    // Captures by reference, so changes to context.mainMenu in the loop reach the nodes on their
    // next frame.
    DNANode::SetPlayContextSource([&] { return context; });
    player->Animate(DNA_ANIM_TURNING, 0);
    target->Animate(DNA_ANIM_TURNING, 0);
    // 0.4 s of a 3 s turn is 48 degrees, well away from both rest positions, so frozen and turning
    // strands cannot be confused.
    player->SetClock(0.4f);
    target->SetClock(0.4f);

    struct Case {
        int32_t setting;
        bool mainMenu;
        bool frozen;
    };
    // With no animations both places freeze; with UI only, level play freezes and the main menu
    // still turns.
    for (Case c :
         {Case{SaveData::ANIMATIONS_NONE, false, true}, Case{SaveData::ANIMATIONS_NONE, true, true},
          Case{SaveData::ANIMATIONS_UI_ONLY, false, true}, Case{SaveData::ANIMATIONS_UI_ONLY, true, false},
          Case{SaveData::ANIMATIONS_ALL, false, false}}) {
        save.Animations = c.setting;
        context.mainMenu = c.mainMenu;
        Frame();
        const float playerX = player->GetLines()[0].leftBead->getPositionX();
        const float targetX = target->GetLines()[0].leftBead->getPositionX();
        if (c.frozen) {
            // Half a turn apart: the player's beads are swapped left to right.
            EXPECT_NEAR(playerX, 12, 1e-4) << c.setting << c.mainMenu;
            // The target rests in the usual position, with its left bead at -18.
            EXPECT_NEAR(targetX, -18, 1e-4) << c.setting << c.mainMenu;
        } else {
            EXPECT_GT(std::fabs(playerX - 12), 0.5f) << c.setting << c.mainMenu;
            EXPECT_GT(std::fabs(targetX + 18), 0.5f) << c.setting << c.mainMenu;
        }
    }
    SaveData::Main = previous;
}

TEST(DNANodeMissingData, MissingFramesGiveEmptySpritesAndALogLine) {
    engine::SpriteFrameCache::getInstance().reset();
    // Has to exist before create, which is the call that logs the missing arrow frame.
    engine::LogCapture log;
    engine::RefPtr<DNANode> node(DNANode::create(StringToDNA("TC"), DNA_LETTERS_HIDDEN));
    ASSERT_TRUE(node);
    EXPECT_TRUE(log.contains("arrow.png"));
    // Called by hand because this node is never put on stage. The rows must be built even without
    // frames.
    node->update(0.1f);
    ASSERT_EQ(node->GetLines().size(), 2u);
    EXPECT_EQ(node->GetLines()[0].leftBead->getSpriteFrame(), nullptr);
}

} // namespace

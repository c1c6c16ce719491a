// The availability line of a mutation: what is left of what the level allows.
#include "game/play/GMGame.h"
#include "game/ui/UI.h"

#include "../levelselect/LevelSelectTestSupport.h"

#include "kvlib/text/kvLabel.h"

#include <gtest/gtest.h>

namespace {

using levelselecttest::MakePack;

// Plays a level that allows three insertions, one deletion and no substitution or inversion, so
// each test begins with a running game whose counts are known.
class UIAvailable : public levelselecttest::LevelSelectFixture {
  protected:
    void SetUp() override {
        LevelSelectFixture::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be asked about again
        // before a game is built.
        if (IsSkipped()) return;
        // The pack has to be complete before Play(0, 0) below, which starts its first level.
        PackDefs::Packs = {MakePack("1", {0})};
        LevelDef& level = PackDefs::Packs[0].levels[0];
        level.left = StringToDNA("ACGT");
        level.right = StringToDNA("ACGTT");
        level.muts = {{Mutation::INS, 3}, {Mutation::DEL, 1}, {Mutation::SUB, 0}, {Mutation::INV, 0}};
        game = std::make_unique<GMGame>();
        game->Play(0, 0);
    }
    void TearDown() override {
        // The game is null when SetUp was skipped. Otherwise the level is unloaded and the game
        // destroyed before the base fixture takes down its own part.
        if (game) game->UnloadLevel();
        game.reset();
        LevelSelectFixture::TearDown();
    }

    struct Line {
        std::string text, count;
        engine::Color3B colour;
    };
    // Builds the line through the game's own UI, hangs it in the renderer and finds the two labels
    // by their node names.
    Line Read(Mutation mutation) {
        engine::Node* node = game->GetUI()->_CreateAvailableNode(mutation);
        renderer->addChild(node, 0);
        auto* text = dynamic_cast<kvLabel*>(node->getChildByName("text"));
        auto* count = dynamic_cast<kvLabel*>(node->getChildByName("count"));
        EXPECT_TRUE(text && count);
        // An ASSERT cannot be used in a function that returns a value, so a missing label is
        // recorded above and an empty Line returned instead of following a null pointer.
        if (!text || !count) return {};
        // The count stands just right of the text.
        EXPECT_EQ(count->getPositionX(), text->getContentSize().width + UI::AVAILABLE_GAP);
        return {text->getString(), count->getString(), count->getColor()};
    }

    std::unique_ptr<GMGame> game;
};

TEST_F(UIAvailable, CountsWhatIsLeftAndTurnsRedWhenNothingIs) {
    const std::string text = loc->GetText("available") + ":";
    struct Case {
        Mutation mutation;
        int used;
        std::string count;
        engine::Color3B colour;
    };
    const Case cases[] = {
        {Mutation::INS, 0, "3/3", engine::Color3B::WHITE},
        {Mutation::INS, 1, "2/3", engine::Color3B::WHITE},
        {Mutation::DEL, 1, "0/1", UI::NONE_LEFT},
        {Mutation::SUB, 0, "0", UI::NONE_LEFT}, // none allowed: no fraction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MutationShortId(c.mutation) + " used " + std::to_string(c.used));
        // Starts the level again so that a row counts only its own uses.
        game->LoadLevel();
        for (int i = 0; i < c.used; ++i)
            game->AddUsed(c.mutation);
        const Line line = Read(c.mutation);
        EXPECT_EQ(line.text, text);
        EXPECT_EQ(line.count, c.count);
        EXPECT_EQ(line.colour, c.colour);
    }
}

TEST_F(UIAvailable, ALevelKeepsItsMovesInTheWordsOfTheDailyToolUntilItStartsAgain) {
    game->ApplyMove(Mutation::INS, 0, ACTG::C); // CACGT
    game->ApplyMove(Mutation::DEL, 4, ACTG::T); // CACG
    game->ApplyMove(Mutation::SUB, 2, ACTG::A); // CAAG
    game->ApplyMove(Mutation::INV, 2, ACTG::T); // CAGA
    // The letters passed with the deletion and the inversion leave no trace in the text. The level
    // allows no substitution or inversion, yet both moves are listed.
    EXPECT_EQ(game->GetMoves(), (std::vector<std::string>{"ins 0 C", "del 4", "sub 2 A", "inv 2"}));
    EXPECT_EQ(game->GetRemaining(Mutation::INS), 2) << "a move played is counted too";
    game->LoadLevel();
    EXPECT_TRUE(game->GetMoves().empty());
}

} // namespace

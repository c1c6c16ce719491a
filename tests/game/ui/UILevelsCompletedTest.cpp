// The levels-completed display of the main menu, the level selection and the win popup.
#include "game/ui/UI.h"
#include "game/ui/UIHelper.h"

#include "../levelselect/LevelSelectTestSupport.h"

#include "kvlib/text/kvLabel.h"

#include "engine/render/ProgressTimer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using levelselecttest::MakePack;

// The bar's fill is in whole pixels. The exact length is rounded down, so 99 of 100 on 30 pixels
// (29.7) gives 29 and a full bar means every level is done. Above zero it is at least one pixel,
// as 1 of 100 (0.3) gives 1. A pack without levels gives 0, even with a completed count of 3, so
// the division by zero has to be kept out.
TEST(UILevelsCompletedBar, FullOnlyWhenThePackIsDone) {
    struct Case {
        uint32_t completed, levels;
        int32_t width, filled;
    };
    const Case cases[] = {
        {1, 10, 30, 3},    {10, 10, 30, 30}, {9, 10, 30, 27}, {0, 10, 30, 0},
        {1, 100, 30, 1}, // one level shows
        {99, 100, 30, 29}, {0, 0, 30, 0},    {3, 0, 30, 0},   {5, 20, 40, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::LevelsCompletedBar(c.completed, c.levels, c.width), c.filled)
            << c.completed << "/" << c.levels << " on " << c.width;
    // The expected values equal (filled + 0.5) * 100 / (width + 1): 3 of 30 pixels gives 350 / 31,
    // about 11.3. An empty bar therefore stands at about 1.6 percent and a full one at about 98.4,
    // not at 0 and 100.
    EXPECT_NEAR(UI::LevelsCompletedPercentage(3, 30), 350.0f / 31, 1e-4);
    EXPECT_NEAR(UI::LevelsCompletedPercentage(30, 30), 3050.0f / 31, 1e-4);
    EXPECT_NEAR(UI::LevelsCompletedPercentage(0, 30), 50.0f / 31, 1e-4);
}

class UILevelsCompleted : public levelselecttest::LevelSelectFixture {
  protected:
    // A skip in the base SetUp returns from that function alone, so it is asked for again here
    // before the packs are replaced.
    void SetUp() override {
        LevelSelectFixture::SetUp();
        if (IsSkipped()) return;
        // The second pack opens after two completed levels.
        PackDefs::Packs = {MakePack("1", {0, 0, 0}), MakePack("2", {1, 1}, 2)};
    }

    // Read returns these defaults when a node is missing. A percentage of -1 cannot match the
    // positive values that Shows gives.
    struct Row {
        std::string label;
        bool barShown = false;
        float percentage = -1;
        float y = 0;
    };

    // Rows are found by the pack's index, so "0" is the pack made with the name "1". The checks
    // are EXPECT with a return by hand because ASSERT can't be used in a function that returns a
    // value.
    Row Read(engine::Node* display, const std::string& pack) {
        Row row;
        engine::Node* node = display->getChildByName(pack);
        EXPECT_NE(node, nullptr) << "no row " << pack;
        if (!node) return row;
        row.y = node->getPositionY();
        engine::Node* bg = node->getChildByName("bg");
        auto* bar = bg ? dynamic_cast<engine::ProgressTimer*>(bg->getChildByName("progress")) : nullptr;
        auto* label = dynamic_cast<kvLabel*>(node->getChildByName("label"));
        EXPECT_TRUE(bg && bar && label);
        if (!bg || !bar || !label) return row;
        row.label = label->getString();
        row.barShown = bar->isVisible();
        row.percentage = bar->getPercentage();
        // The count stands after the bar, clear of its fill; "Locked" in the middle of the empty bar.
        if (row.barShown)
            EXPECT_EQ(label->getPositionX(), bg->getPositionX() + bg->getContentSize().width + 2);
        else
            EXPECT_EQ(label->getPositionX(),
                      bg->getPositionX() +
                          std::floor((bg->getContentSize().width - label->getContentSize().width) / 2) + 4);
        EXPECT_EQ(bar->getPosition(), engine::Vec2(9, 1));
        // A dark rim of the same text, kept in step with it.
        engine::Node* rim = label->getChildByName(UIHelper::OUTLINE);
        // Read runs again after each update, so a rim left with the old count would fail here.
        EXPECT_NE(rim, nullptr) << "no rim under the count";
        if (rim) {
            EXPECT_EQ(rim->getChildrenCount(), 8u);
            for (engine::Node* copy : rim->getChildren()) {
                auto* text = dynamic_cast<kvLabel*>(copy);
                EXPECT_NE(text, nullptr);
                if (!text) continue;
                EXPECT_EQ(text->getString(), label->getString());
                EXPECT_EQ(text->getColor(), UI::TEXT_RIM);
            }
        }
        return row;
    }

    // The percentage that shows `completed` of `levels` on the bar of the game's sheet.
    float Shows(uint32_t completed, uint32_t levels) {
        // The width comes from the sheet, so the tests hold for art of another size. With 30
        // pixels, 2 of 3 levels fills 20, which is 2050 / 31 or about 66.1 percent.
        engine::Sprite* fg = engine::Sprite::createWithSpriteFrameName("level_comp_fg.png");
        const int32_t width = static_cast<int32_t>(fg->getContentSize().width);
        return UI::LevelsCompletedPercentage(UI::LevelsCompletedBar(completed, levels, width), width);
    }
};

// Rows go down 8 pixels each from the first; the promotion's label reaches up to y 51.
TEST(UILevelsCompletedOnTheMainMenu, ManyPacksRaiseTheDisplayAboveThePromotion) {
    for (size_t packs : {0u, 1u, 6u, 7u, 10u}) {
        const float first = UI::MainMenuLevelsCompletedY(packs);
        // packs is unsigned, so packs - 1 would wrap to a huge number for zero packs.
        const float last = first - 8 * static_cast<float>(packs > 0 ? packs - 1 : 0);
        EXPECT_GE(last, 52) << packs << " packs";
        // The display keeps its usual 92 while the last row still fits, and otherwise rises just
        // until that row is at 52.
        EXPECT_TRUE(first == 92 || last == 52) << packs << " packs: no higher than needed";
    }
    // Six rows from 92 end at 92 - 40 = 52, which just fits. A seventh would end at 44, so the
    // start rises by 8 to 100.
    EXPECT_EQ(UI::MainMenuLevelsCompletedY(6), 92);
    EXPECT_EQ(UI::MainMenuLevelsCompletedY(7), 100);
}

TEST_F(UILevelsCompleted, RowsCountTheSavedLevelsAndLockedPacksSayLocked) {
    kvUILayoutableNode* display = UI::CreateLevelsCompletedNode(GamePlayData::ALL_PACKS);
    ASSERT_NE(display, nullptr);
    renderer->addChild(display, 0);
    EXPECT_EQ(display->getName(), "comp_levels");
    ASSERT_EQ(display->getChildrenCount(), 2u);

    // Nothing is completed yet, so the second pack is short of the two levels it needs.
    Row first = Read(display, "0"), second = Read(display, "1");
    EXPECT_EQ(first.label, "0/3");
    EXPECT_TRUE(first.barShown);
    EXPECT_FLOAT_EQ(first.percentage, Shows(0, 3));
    EXPECT_EQ(second.label, loc->GetText("locked"));
    EXPECT_FALSE(second.barShown) << "a locked pack shows no bar";
    EXPECT_EQ(second.y, first.y - 8) << "rows stack downward";

    // Levels 0 and 2 are completed with a gap between them, so 2/3 shows that the row counts
    // finished levels and not the furthest one reached. The same two also meet the second pack's
    // requirement.
    Complete(0, 0);
    Complete(0, 2);
    // The existing display is refreshed, not rebuilt, so a row must be able to change from the
    // locked text to a count with a visible bar.
    UI::_UpdateLevelsCompletedNode(display);
    first = Read(display, "0");
    second = Read(display, "1");
    EXPECT_EQ(first.label, "2/3");
    EXPECT_FLOAT_EQ(first.percentage, Shows(2, 3));
    EXPECT_EQ(second.label, "0/2") << "two completed levels open the second pack";
    EXPECT_TRUE(second.barShown);

    Complete(0, 1);
    UI::_UpdateLevelsCompletedNode(display);
    EXPECT_EQ(Read(display, "0").label, "3/3");
    EXPECT_FLOAT_EQ(Read(display, "0").percentage, Shows(3, 3));
}

TEST_F(UILevelsCompleted, OnePacksDisplayHoldsOnlyItsRow) {
    // One completed level is below the two that the second pack needs, so its row still says
    // locked.
    Complete(0, 1);
    kvUILayoutableNode* display = UI::CreateLevelsCompletedNode(1);
    ASSERT_NE(display, nullptr);
    renderer->addChild(display, 0);
    ASSERT_EQ(display->getChildrenCount(), 1u);
    EXPECT_EQ(display->getChildByName("0"), nullptr);
    EXPECT_EQ(Read(display, "1").label, loc->GetText("locked"));
    // The row keeps its pack's index as its name, but its height follows its place in this
    // display, so pack 1 stands where a first row would.
    EXPECT_EQ(Read(display, "1").y, 0) << "the one row stands at the top";
}

} // namespace

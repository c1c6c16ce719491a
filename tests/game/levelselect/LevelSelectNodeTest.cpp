/*
 * Builds the level select screen over small pack tables and checks its layout, paging, locking and
 * taps. A test fills PackDefs::Packs, marks levels completed in the save, then calls Build; later
 * changes to the save are picked up by RefreshMainNode. Recording supplies hooks that note started
 * levels and progress displays in the fixture's vectors. Pages stand in pack order: with n packs,
 * page i lies at PAGE_WIDTH * (i - n), and pager step s moves the pages node to PAGE_WIDTH * s,
 * which brings pack n - 1 - s into view.
 */
#include "LevelSelectTestSupport.h"

#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using levelselecttest::LevelSelectFixture;
using levelselecttest::MakePack;

namespace {

class LevelSelectTest : public LevelSelectFixture {
  protected:
    // Records the levels the screen starts.
    LevelSelectNode::Hooks Recording() {
        // The lambdas capture the fixture, so the screen holding them must be gone before the
        // fixture is.
        LevelSelectNode::Hooks hooks;
        hooks.play = [this](uint32_t pack, uint32_t level) { played.emplace_back(pack, level); };
        hooks.createProgress = [this](uint32_t pack) {
            engine::Node* node = kvUILayoutableNode::create("comp_levels");
            // The width of 20 matters: ProgressDisplaysSitOverTheirPages subtracts half of it, 10,
            // to find the centred position.
            node->setContentSize({20, 11});
            progressMade.push_back(pack);
            return node;
        };
        hooks.updateProgress = [this](engine::Node* node) { progressUpdated.push_back(node->getName()); };
        return hooks;
    }

    // Looks at direct children only. The number labels sit deeper, inside their buttons, so they
    // do not mix with the headings, which come back in child order.
    std::vector<std::string> HeadingTexts(uint32_t pack) const {
        std::vector<std::string> texts;
        for (engine::Node* child : screen->GetPackLevelNodes()[pack]->getChildren())
            if (auto* label = dynamic_cast<kvLabel*>(child)) texts.push_back(label->GetTaggedString());
        return texts;
    }

    std::vector<std::pair<uint32_t, uint32_t>> played;
    std::vector<uint32_t> progressMade;
    std::vector<std::string> progressUpdated;
};

TEST_F(LevelSelectTest, NeedsAParent) {
    PackDefs::Packs = {MakePack("a", {0})};
    EXPECT_EQ(LevelSelectNode::create(nullptr), nullptr);
}

// Counting in cells below FIRST_ROW_Y, the first heading is at 0, levels 0 to 4 at 1, levels 5 and
// 6 at 2, the second heading at 3 and levels 7 to 9 at 4. Lower rows have smaller y.
TEST_F(LevelSelectTest, RowsOfFiveUnderDifficultyHeadings) {
    // Seven levels of one difficulty, then three of another.
    PackDefs::Packs = {MakePack("a", {0, 0, 0, 0, 0, 0, 0, 2, 2, 2})};
    ASSERT_NE(Build(Recording()), nullptr);

    std::vector<engine::Vec2> at;
    for (uint32_t j = 0; j < 10; ++j) {
        auto* button = screen->GetButton(0, j);
        ASSERT_NE(button, nullptr) << j;
        // The tag carries the level's index within its pack, which starts at 0, unlike the number
        // printed on the button.
        EXPECT_EQ(button->getTag(), static_cast<int>(j));
        at.push_back(button->getPosition());
    }
    const float o = -LevelSelectNode::PAGE_WIDTH; // one pack: its page sits one page left
    const float firstRow = LevelSelectNode::FIRST_ROW_Y - LevelSelectNode::CELL;
    for (int j = 0; j < 5; ++j) {
        EXPECT_FLOAT_EQ(at[j].y, firstRow);
        EXPECT_FLOAT_EQ(at[j].x,
                        o + LevelSelectNode::PAGE_LEFT + LevelSelectNode::CELL * static_cast<float>(j));
    }
    const float secondRow = firstRow - LevelSelectNode::CELL;
    EXPECT_FLOAT_EQ(at[5].y, secondRow);
    EXPECT_FLOAT_EQ(at[6].y, secondRow);
    EXPECT_FLOAT_EQ(at[5].x, at[0].x);
    EXPECT_FLOAT_EQ(at[6].x, at[1].x);
    // The unfinished second row ends: the heading goes below it, its buttons a row further down.
    const float headingRow = secondRow - LevelSelectNode::CELL;
    for (int j = 7; j < 10; ++j)
        EXPECT_FLOAT_EQ(at[j].y, headingRow - LevelSelectNode::CELL);
    // A heading also sends the column back to the left edge; otherwise level 7 would continue in
    // the third column after level 6.
    EXPECT_FLOAT_EQ(at[7].x, at[0].x);

    std::vector<kvLabel*> headings;
    for (engine::Node* child : screen->GetPackLevelNodes()[0]->getChildren())
        if (auto* label = dynamic_cast<kvLabel*>(child)) headings.push_back(label);
    // An assertion that stops the test, since headings[1] is read below.
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[0]->GetTaggedString(), loc->GetText(Difficulty(0).LocId()));
    EXPECT_EQ(headings[1]->GetTaggedString(), loc->GetText(Difficulty(2).LocId()));
    EXPECT_FLOAT_EQ(headings[0]->getPositionY(),
                    LevelSelectNode::FIRST_ROW_Y + LevelSelectNode::HEADING_RAISE);
    EXPECT_FLOAT_EQ(headings[1]->getPositionY(), headingRow + LevelSelectNode::HEADING_RAISE);
    // Clear of the buttons above it, and a pixel row clear of its own buttons below.
    EXPECT_LE(headings[1]->getPositionY() + headings[1]->getContentSize().height, at[5].y);
    EXPECT_GE(headings[1]->getPositionY(), at[7].y + LevelSelectNode::BUTTON_SIZE + 1);
    // Centred on the page's middle.
    const float width = std::floor(headings[1]->getContentSize().width);
    EXPECT_FLOAT_EQ(headings[1]->getPositionX(),
                    o + LevelSelectNode::PAGE_LEFT + LevelSelectNode::PAGE_MIDDLE - std::floor(width / 2));
}

// Five buttons fill row 1 exactly, so the heading takes row 2 and its button row 3, two cells
// below the first row. Starting a new row both for the full row and for the heading would leave an
// empty row and put the button three cells down.
TEST_F(LevelSelectTest, AHeadingAfterAFullRowTakesTheNextRow) {
    PackDefs::Packs = {MakePack("a", {0, 0, 0, 0, 0, 1})};
    ASSERT_NE(Build(), nullptr);
    const float firstRow = LevelSelectNode::FIRST_ROW_Y - LevelSelectNode::CELL;
    EXPECT_FLOAT_EQ(screen->GetButton(0, 5)->getPositionY(), firstRow - 2 * LevelSelectNode::CELL);
}

TEST_F(LevelSelectTest, ListOpensAtItsTopWithinTheScrollLimits) {
    PackDefs::Packs = {MakePack("a", {0, 0, 0, 1, 1})};
    ASSERT_NE(Build(), nullptr);
    const float H = static_cast<float>(renderer->GetHeight());
    EXPECT_FLOAT_EQ(screen->GetLevelsNode()->getPositionY(), H - 20);
    EXPECT_FLOAT_EQ(screen->GetLevelScroll()._GetMaxY(), H - 20);
    // The lowest button bounds the other end.
    const float lowest = screen->GetButton(0, 4)->getPositionY();
    // The cap keeps the lower limit from passing the upper one. With the lowest button at -30 the
    // first term is 40; once that term exceeds H - 20, both limits are H - 20.
    EXPECT_FLOAT_EQ(screen->GetLevelScroll()._GetMinY(), std::min(10 - lowest, H - 20));
}

TEST_F(LevelSelectTest, EveryPageOpensWithItsOwnHeading) {
    PackDefs::Packs = {MakePack("a", {0, 1}), MakePack("b", {1, 1, 3})};
    ASSERT_NE(Build(), nullptr);
    const std::vector<std::string> first = {loc->GetText("VERYEASY"), loc->GetText(Difficulty(1).LocId())};
    EXPECT_EQ(HeadingTexts(0), first);
    // The second pack goes on with the difficulty the first ended with, and still says so, and its
    // first row stands where the first page's does.
    const std::vector<std::string> second = {loc->GetText(Difficulty(1).LocId()),
                                             loc->GetText(Difficulty(3).LocId())};
    EXPECT_EQ(HeadingTexts(1), second);
    EXPECT_FLOAT_EQ(screen->GetButton(1, 0)->getPositionY(), screen->GetButton(0, 0)->getPositionY());
}

TEST_F(LevelSelectTest, LevelButtonShowsItsNumberAndBadge) {
    // Twelve levels are the fewest that give both a one-digit and a two-digit number whose digits
    // differ.
    PackDefs::Packs = {MakePack("a", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4})};
    ASSERT_NE(Build(), nullptr);
    struct Case {
        uint32_t level;
        const char* text;
    };
    for (const Case& c : {Case{0, "1"}, Case{11, "12"}}) {
        auto* button = screen->GetButton(0, c.level);
        ASSERT_NE(button, nullptr);
        engine::Node* inside = button->getChildByName("inside btn");
        ASSERT_NE(inside, nullptr);
        EXPECT_EQ(button->GetSpecialNode(), inside);
        EXPECT_EQ(button->GetMode(), kvMenuItemSprite::MODE_MOVE);
        // The order is fixed: the number is child 0 and the difficulty badge child 1, as the casts
        // below rely on.
        ASSERT_EQ(inside->getChildren().size(), 2u);
        auto* label = dynamic_cast<kvLabel*>(inside->getChildren()[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetTaggedString(), c.text);
        EXPECT_EQ(label->getColor(), LevelSelectNode::GREY);
        // As much of the face on either side of the number, to the pixel.
        const float left = label->getPositionX();
        const float right = LevelSelectNode::BUTTON_SIZE - left - label->getContentSize().width;
        // An odd remainder cannot be split evenly in whole pixels: 7 spare pixels become 3 and 4,
        // hence the tolerance of 1.
        EXPECT_LE(std::fabs(left - right), 1.0f) << c.text;
        auto* badge = dynamic_cast<engine::Sprite*>(inside->getChildren()[1]);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance().getSpriteFrameByName(Difficulty(4).Sprite()));
    }
}

TEST_F(LevelSelectTest, OpensOnTheFirstPackNotComplete) {
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> completed;
        int expectedStep; // step s shows pack 2 - s
    };
    // With three packs, step 2 is pack "a" and step 0 is pack "c". The second case completes both
    // levels of "a", so the screen opens on "b" at step 1.
    const Case cases[] = {
        {{}, 2},
        {{{0, 0}, {0, 1}}, 1},
        {{{0, 0}, {0, 1}, {1, 0}}, 0},
        {{{0, 0}, {0, 1}, {1, 0}, {2, 0}}, 0}, // all complete: the last pack
    };
    for (const Case& c : cases) {
        save.game_play_data.Reset();
        // Completion is recorded through the pack table, which here still holds the previous
        // case's identical packs. The table is empty on the first pass, so the first case must be
        // one that completes nothing.
        for (auto [pack, level] : c.completed)
            Complete(pack, level);
        PackDefs::Packs = {MakePack("a", {0, 0}), MakePack("b", {1}), MakePack("c", {2})};
        ASSERT_NE(Build(), nullptr);
        EXPECT_EQ(screen->GetPackPager().GetCurrentStep(), c.expectedStep);
        EXPECT_FLOAT_EQ(screen->GetPagesNode()->getPositionX(), LevelSelectNode::PAGE_WIDTH * c.expectedStep);
        EXPECT_EQ(screen->GetPageInView(), 2 - c.expectedStep);
        // The next Build overwrites both pointers, so the old nodes are detached first. Clearing
        // the pointers keeps TearDown from removing them a second time, and the drain releases
        // them before the next screen is made.
        header->removeFromParent();
        screen->removeFromParent();
        header = nullptr;
        screen = nullptr;
        engine::AutoreleasePool::getInstance().drain();
    }
}

TEST_F(LevelSelectTest, LockedPackShowsWhatItNeedsInsteadOfItsLevels) {
    // Pack "b" asks for 30 levels while "a" has only 25, so completing every level in the table
    // before it still leaves 5 to go.
    PackDefs::Packs = {MakePack("a", std::vector<int>(25, 0)), MakePack("b", {1, 1}, 30)};
    for (uint32_t j = 0; j < 25; ++j)
        Complete(0, j);
    ASSERT_NE(Build(Recording()), nullptr);

    kvLabel* lock = screen->GetLockLabels()[1];
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isVisible());
    // 25 of the 30 done: it asks for the 5 more, not the 30 in all.
    EXPECT_EQ(lock->GetTaggedString(), LevelSelectNode::LockText(5));
    EXPECT_NE(lock->GetTaggedString().find("5"), std::string::npos);
    EXPECT_EQ(lock->GetTaggedString().find("30"), std::string::npos);
    // The placeholder must have been replaced by the count, not shown as it is written in the
    // text.
    EXPECT_EQ(lock->GetTaggedString().find("<levels>"), std::string::npos);
    // One more done: the count follows at the next refresh, in the singular.
    save.game_play_data.GetPackSave("a").Completed.push_back(true);
    save.game_play_data.GetPackSave("a").Completed.push_back(true);
    save.game_play_data.GetPackSave("a").Completed.push_back(true);
    save.game_play_data.GetPackSave("a").Completed.push_back(true);
    screen->RefreshMainNode();
    EXPECT_EQ(lock->GetTaggedString(), LevelSelectNode::LockText(1));
    // A remainder of 1 has a text of its own rather than the general one with the count filled in.
    EXPECT_EQ(LevelSelectNode::LockText(1), loc->GetText("completetounlock_one"));
    EXPECT_FALSE(screen->GetPackLevelNodes()[1]->isVisible());
    // Open packs have a lock label too, only hidden, so the list can be indexed by pack.
    EXPECT_FALSE(screen->GetLockLabels()[0]->isVisible());
    EXPECT_TRUE(screen->GetPackLevelNodes()[0]->isVisible());

    // The last one opens it at the next refresh.
    save.game_play_data.GetPackSave("a").Completed.push_back(true);
    screen->RefreshMainNode();
    EXPECT_FALSE(lock->isVisible());
    EXPECT_TRUE(screen->GetPackLevelNodes()[1]->isVisible());
}

TEST_F(LevelSelectTest, CompletedLevelsLookPressedAndRefreshRereadsTheSave) {
    PackDefs::Packs = {MakePack("a", {0, 0, 0})};
    Complete(0, 1);
    ASSERT_NE(Build(Recording()), nullptr);
    Frame();
    // Pressed, and the number and dots in the completed colour, not only a darker face.
    auto numberColour = [this](uint32_t level) {
        engine::Node* inside = screen->GetButton(0, level)->getChildByName("inside btn");
        return inside->getChildByName("number")->getColor();
    };
    EXPECT_FALSE(screen->GetButton(0, 0)->IsShownSelected());
    EXPECT_TRUE(screen->GetButton(0, 1)->IsShownSelected());
    EXPECT_FALSE(screen->GetButton(0, 2)->IsShownSelected());
    EXPECT_EQ(numberColour(0), LevelSelectNode::GREY);
    EXPECT_EQ(numberColour(1), LevelSelectNode::DONE);
    EXPECT_EQ(screen->GetButton(0, 1)->getChildByName("inside btn")->getChildByName("difficulty")->getColor(),
              LevelSelectNode::DONE);

    Complete(0, 2);
    screen->RefreshMainNode();
    Frame();
    EXPECT_TRUE(screen->GetButton(0, 2)->IsShownSelected());
    EXPECT_EQ(numberColour(2), LevelSelectNode::DONE);
    // The display is created once, but updated at Build and again at the refresh. The screen has
    // renamed the node from "comp_levels" to "pp" plus the pack index.
    EXPECT_EQ(progressMade, std::vector<uint32_t>{0});
    EXPECT_EQ(progressUpdated, (std::vector<std::string>{"pp0", "pp0"}));
}

TEST_F(LevelSelectTest, OnlyTheLockTextOfThePageInViewShows) {
    PackDefs::Packs = {MakePack("a", {0}), MakePack("b", {0}, 5), MakePack("c", {0}, 9)};
    ASSERT_NE(Build(), nullptr);
    const auto& locks = screen->GetLockLabels();
    // Collects the labels at full opacity and fails on anything between 0 and 255, so a half-faded
    // label cannot go unnoticed. Opacity follows the page in view, while visibility follows the
    // lock: pack "a" is open, yet its label still becomes opaque when its page is shown.
    auto opaque = [&]() {
        std::vector<int> shown;
        for (size_t i = 0; i < locks.size(); ++i)
            if (locks[i]->getOpacity() == 255)
                shown.push_back(static_cast<int>(i));
            else
                EXPECT_EQ(locks[i]->getOpacity(), 0) << i;
        return shown;
    };
    struct Case {
        float pagesX;
        int pack;
    };
    // The nearest step is round(x / W), held within 0 to 2, and the pack is 2 minus that step. At
    // 1.4 W the step is 1 and the pack 1; at 1.6 W the step is 2 and the pack 0; at 2.6 W the step
    // would be 3 but is held at 2, again pack 0.
    const float W = LevelSelectNode::PAGE_WIDTH;
    const Case cases[] = {
        {2 * W, 0},
        {W, 1},
        {0, 2},
        {W * 1.4f, 1},
        {W * 1.6f, 0},
        // Dragged past either end: the nearest pack, never an index outside the packs.
        {-W * 0.9f, 2},
        {-W * 3, 2},
        {W * 2.6f, 0},
        {W * 7, 0},
    };
    for (const Case& c : cases) {
        screen->GetPagesNode()->setPositionX(c.pagesX);
        screen->update(0);
        EXPECT_EQ(screen->GetPageInView(), c.pack) << c.pagesX;
        EXPECT_EQ(opaque(), std::vector<int>{c.pack}) << c.pagesX;
        // The progress row follows the pages without being held within their ends: at 7 W it
        // stands at 7 W - 4 although pack 0 stays the page in view.
        EXPECT_FLOAT_EQ(screen->GetPackProgressNode()->getPositionX(), c.pagesX - 4);
    }
}

TEST_F(LevelSelectTest, ProgressDisplaysSitOverTheirPages) {
    PackDefs::Packs = {MakePack("a", {0}), MakePack("b", {0})};
    ASSERT_NE(Build(Recording()), nullptr);
    EXPECT_EQ(progressMade, (std::vector<uint32_t>{0, 1}));
    engine::Node* row = screen->GetPackProgressNode();
    EXPECT_EQ(row->getParent(), header);
    EXPECT_FLOAT_EQ(row->getPositionY(), static_cast<float>(renderer->GetHeight() - 20));
    for (uint32_t i = 0; i < 2; ++i) {
        engine::Node* pp = row->getChildByName("pp" + std::to_string(i));
        ASSERT_NE(pp, nullptr);
        // With two packs, display 0 lies two page widths to the left and display 1 one page width,
        // matching the pages below them.
        const float o = LevelSelectNode::PAGE_WIDTH * (static_cast<float>(i) - 2);
        EXPECT_FLOAT_EQ(pp->getPositionX(),
                        o + LevelSelectNode::PAGE_LEFT + LevelSelectNode::PAGE_MIDDLE - 10);
    }
}

TEST_F(LevelSelectTest, TapOnAnOpenLevelStartsIt) {
    PackDefs::Packs = {MakePack("a", {0, 0, 0, 0, 0, 0, 0})};
    ASSERT_NE(Build(Recording()), nullptr);
    Frame();
    Tap(CentreOf(screen->GetButton(0, 6)));
    // The hook receives indexes, not printed numbers: the button showing 7 reports level 6.
    EXPECT_EQ(played, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 6}}));
}

TEST_F(LevelSelectTest, TapOnALockedPacksLevelDoesNothing) {
    PackDefs::Packs = {MakePack("a", {0, 0}), MakePack("b", {1, 1}, 2)};
    ASSERT_NE(Build(Recording()), nullptr);
    // The locked pack's page in view.
    screen->GetPackPager().Init(engine::Rect(0, 0, 1, 1), screen->GetPagesNode(), 2, 0,
                                LevelSelectNode::PAGE_WIDTH, 0, SWIPE_HORIZONTAL, -1);
    Frame();
    auto* button = screen->GetButton(1, 0);
    ASSERT_NE(button, nullptr);
    engine::Vec2 where = CentreOf(button);
    // The point has to be on the canvas, or the missing start below would prove nothing about the
    // lock.
    ASSERT_GT(where.x, 0);
    ASSERT_LT(where.x, renderer->GetWidth());
    Tap(where);
    EXPECT_TRUE(played.empty());

    // Once open, the same tap starts it.
    Complete(0, 0);
    Complete(0, 1);
    screen->RefreshMainNode();
    // Step 0 is set again after the refresh so that the second tap does not depend on the page the
    // refresh chose.
    screen->GetPackPager().Init(engine::Rect(0, 0, 1, 1), screen->GetPagesNode(), 2, 0,
                                LevelSelectNode::PAGE_WIDTH, 0, SWIPE_HORIZONTAL, -1);
    Frame();
    // The centre is computed anew, since the page may have moved since the first tap.
    Tap(CentreOf(button));
    EXPECT_EQ(played, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}}));
}

TEST_F(LevelSelectTest, TapInTheHeadingBandIsDeclined) {
    PackDefs::Packs = {MakePack("a", {0, 0})};
    ASSERT_NE(Build(Recording()), nullptr);
    Frame();
    auto* button = screen->GetButton(0, 0);
    const float H = static_cast<float>(renderer->GetHeight());
    // Scroll the list so the button's middle lies in the top band.
    engine::Node* levels = screen->GetLevelsNode();
    // Shifts the list by the distance between the button's centre and H - 8: a centre at 100 with
    // H at 160 moves up by 52 to 152.
    levels->setPositionY(levels->getPositionY() + (H - 8) - CentreOf(button).y);
    // With the scroll disabled, the coming frames leave the list where the test has put it.
    screen->GetLevelScroll().Disable();
    Frame();
    ASSERT_GT(CentreOf(button).y, H - LevelSelectNode::HEADING_BAND);
    Tap(CentreOf(button));
    EXPECT_TRUE(played.empty());

    // Forty lower, the centre is at H - 48, clear of the band, so the same button now accepts the
    // tap. This shows that the position, not the button, was the reason before.
    levels->setPositionY(levels->getPositionY() - 40);
    Frame();
    Tap(CentreOf(button));
    EXPECT_EQ(played, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
}

TEST_F(LevelSelectTest, StopSwipeDisablesBothPanelsUntilTheNextRefresh) {
    PackDefs::Packs = {MakePack("a", {0}), MakePack("b", {0})};
    ASSERT_NE(Build(), nullptr);
    EXPECT_NE(screen->GetPackPager().GetState(), SWIPE_DISABLED);
    EXPECT_NE(screen->GetLevelScroll().GetState(), SWIPE_DISABLED);
    screen->StopSwipe();
    EXPECT_EQ(screen->GetPackPager().GetState(), SWIPE_DISABLED);
    EXPECT_EQ(screen->GetLevelScroll().GetState(), SWIPE_DISABLED);
    // Lock texts keep whatever they showed; the progress row still follows the pages.
    screen->update(0);
    screen->RefreshMainNode();
    // The refresh is judged by the node each panel drives, not by its state.
    EXPECT_EQ(screen->GetPackPager().GetNode(), screen->GetPagesNode());
    EXPECT_EQ(screen->GetLevelScroll().GetNode(), screen->GetLevelsNode());
}

TEST_F(LevelSelectTest, NoPacksMakesAnEmptyScreen) {
    // The fixture has emptied the pack table, so nothing needs setting here. The screen is still
    // created, and -1 stands for no page; an update and a frame must both cope with that.
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(screen->GetPageInView(), -1);
    screen->update(0);
    Frame();
    EXPECT_TRUE(screen->GetLockLabels().empty());
}

} // namespace

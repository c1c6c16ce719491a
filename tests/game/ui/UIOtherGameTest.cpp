// The main menu's cross-promotion node: the picked game's icon and name on a button that launches it.
#include "game/ui/UI.h"

#include "../levelselect/LevelSelectTestSupport.h"

#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvMoreGames.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Keeps what the launch reports.
class Reports : public kvAnalyticsReporter {
  public:
    // The object makes itself the current reporter and takes itself out again when destroyed. As a
    // member of the fixture it is new for each test, so events start empty.
    Reports() { _SetInstance(this); }
    ~Reports() override { _SetInstance(nullptr); }
    void ReportEvent(const std::string& name, const std::string& key, const std::string& value) override {
        events.push_back(name + " " + key + "=" + value);
    }
    std::vector<std::string> events;
};

class UIOtherGame : public levelselecttest::LevelSelectFixture {
  protected:
    void SetUp() override {
        LevelSelectFixture::SetUp();
        if (IsSkipped()) return;
        // The opener records the address instead of opening it, and answers true as if it had been
        // opened.
        kvGenerics::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The opener holds a pointer to this fixture, so it must be removed before the fixture
        // goes. TearDown also runs after a skipped SetUp.
        kvGenerics::SetURLOpener(nullptr);
        LevelSelectFixture::TearDown();
    }

    kvUI ui;
    UI gameUI;
    Reports reports;
    std::vector<std::string> opened;
};

TEST_F(UIOtherGame, TheButtonShowsThePickedGameAndLaunchesIt) {
    // With a single id in the list, the pick can only be "hex".
    kvMoreGames games({"hex"});
    games.Install();
    kvUILayoutableNode* node = gameUI._CreateOtherGameNode();
    ASSERT_NE(node, nullptr);
    renderer->addChild(node, 0);
    EXPECT_EQ(node->getName(), "other_game");

    // The chain is node, og_menu, btn_ad, inner, then icon and label. ASSERT stops at the first
    // missing link because the following lines use the pointer.
    engine::Node* menu = node->getChildByName("og_menu");
    ASSERT_NE(menu, nullptr);
    auto* button = dynamic_cast<kvUILayoutableMenuItemSprite*>(menu->getChildByName("btn_ad"));
    ASSERT_NE(button, nullptr);
    engine::Node* inner = button->getChildByName("inner");
    ASSERT_NE(inner, nullptr);
    auto* icon = dynamic_cast<engine::Sprite*>(inner->getChildByName("icon"));
    ASSERT_NE(icon, nullptr);
    // The picked id alone leads to everything shown: the frame is the id with ".png", and the
    // name's text id is "og_" with the id.
    EXPECT_EQ(icon->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("hex.png"));
    EXPECT_EQ(icon->getPosition(), engine::Vec2(3, 3));
    auto* name = dynamic_cast<kvLabel*>(inner->getChildByName("label"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), loc->GetText("og_hex"));
    EXPECT_EQ(name->getPosition(), engine::Vec2(18, 2));
    // The invitation stands above the button, not on it, centred on the button's middle.
    auto* invitation = dynamic_cast<kvLabel*>(node->getChildByName("try"));
    ASSERT_NE(invitation, nullptr);
    EXPECT_EQ(invitation->getString(), loc->GetText("tryourgame"));
    EXPECT_EQ(invitation->getPositionY(), 19);
    // Both halves are cut to whole pixels before they are subtracted. A button 75 wide and a text
    // 41 wide give 37 - 20 = 17.
    const float middle = std::floor(button->getNormalImage()->getContentSize().width / 2);
    EXPECT_EQ(invitation->getPositionX(),
              middle - static_cast<float>(static_cast<int>(invitation->getContentSize().width) / 2));

    // Activating the item runs its callback without a touch. The launch must both report the game
    // and open its share address.
    button->activate();
    EXPECT_EQ(reports.events, std::vector<std::string>{"othergamead info=hex"});
    EXPECT_EQ(opened, std::vector<std::string>{kvGenerics::ShareURL("hex")});
}

// With an empty list the result is null and not an empty node, so a caller has to check it before
// adding it to a scene.
TEST_F(UIOtherGame, NothingToPromoteMakesNoNode) {
    kvMoreGames games(std::vector<std::string>{});
    games.Install();
    EXPECT_EQ(gameUI._CreateOtherGameNode(), nullptr);
}

} // namespace

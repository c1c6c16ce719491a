#include "LevelSelectTestSupport.h"

#include "game/puzzle/LevelsJson.h"

#include "kvlib/data/kvGenerics.h"

#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include "engine/render/Image.h"

#include <cstdlib>
#include <string>

using levelselecttest::LevelSelectFixture;

namespace {

// The shipped levels on the canvas: the first page with its buttons and a completed level, and a
// locked page with its text.
class LevelSelectRenderTest : public LevelSelectFixture {
  protected:
    void LoadShippedLevels() {
        std::string text;
        if (!engine::FileUtils::getInstance()->isFileExist("levels/levels.json.kvz"))
            GTEST_SKIP() << "levels file not built";
        ASSERT_TRUE(kvGenerics::LoadFile("levels/levels.json.kvz", text, KVFILE_PACKED));
        ASSERT_TRUE(LevelsJson::Read(text, PackDefs::Packs));
        ASSERT_GE(PackDefs::Packs.size(), 2u);
    }

    // Pixels that differ from the background inside a canvas rectangle.
    int Drawn(int x0, int y0, int x1, int y1) const {
        int drawn = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!(Pixel(x, y) == canvastest::BACKGROUND_PIXEL)) ++drawn;
        return drawn;
    }

    // With LEVELSELECT_PNG_DIR set, the canvas is written there for a look.
    void Keep(const std::string& name) const {
        const char* dir = std::getenv("LEVELSELECT_PNG_DIR");
        if (!dir) return;
        EXPECT_TRUE(
            engine::Image::savePng(renderer->GetCanvas()->getSurface(), std::string(dir) + "/" + name));
    }
};

TEST_F(LevelSelectRenderTest, FirstPageDrawsItsButtons) {
    LoadShippedLevels();
    if (IsSkipped()) return;
    Complete(0, 0);
    Complete(0, 1);
    ASSERT_NE(Build(), nullptr);
    Frame();
    Frame();
    Keep("level_select_first.png");
    // The first row of buttons and the heading above them, inside the screen's columns.
    auto* first = screen->GetButton(0, 0);
    ASSERT_NE(first, nullptr);
    engine::Vec2 at = first->convertToWorldSpace({0, 0});
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    EXPECT_GT(Drawn(x, y, x + 13, y + 13), 50);
    // Nothing of the locked next page leaks onto this one: right of the last column stays empty.
    EXPECT_EQ(Drawn(x + 5 * 14 + 2, 20, renderer->GetWidth(), 150), 0);
}

TEST_F(LevelSelectRenderTest, LockedPageDrawsItsText) {
    LoadShippedLevels();
    if (IsSkipped()) return;
    ASSERT_NE(Build(), nullptr);
    const int n = static_cast<int>(PackDefs::Packs.size());
    ASSERT_TRUE(save.game_play_data.IsPackLocked(PackDefs::Packs[1]));
    // Step s shows pack n - 1 - s: bring pack 1 into view.
    screen->GetPackPager().Init(engine::Rect(0, 0, 1, 1), screen->GetPagesNode(), n, 0,
                                LevelSelectNode::PAGE_WIDTH, n - 2, SWIPE_HORIZONTAL, -1);
    Frame();
    Frame();
    Keep("level_select_locked.png");
    kvLabel* lock = screen->GetLockLabels()[1];
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->getOpacity(), 255);
    engine::Vec2 at = lock->convertToWorldSpace({0, 0});
    const engine::Size size = lock->getContentSize();
    EXPECT_GT(Drawn(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.x + size.width),
                    static_cast<int>(at.y + size.height)),
              20);
}

} // namespace

// Where the achievement toast stands: as high as it can without covering a button or a popup.
#include "game/ui/AchievementToast.h"

#include <gtest/gtest.h>

namespace {

TEST(AchievementToast, StandsAsHighAsItCanWithoutCoveringAButton) {
    constexpr float H = 192, LEFT = 4;
    const float top = H - AchievementToast::HEIGHT - 1;
    struct Case {
        const char* what;
        std::vector<engine::Rect> buttons;
        float y;
    };
    const Case cases[] = {
        {"nothing on screen", {}, top},
        {"a button beside the banner", {{0, 180, 3, 12}}, top},
        // A level's top bar (13 px buttons at the top): just under it.
        {"the top bar", {{0, 179, 13, 13}, {114, 179, 13, 13}}, 179 - AchievementToast::HEIGHT},
        // The top bar and the first mutation button 19 px lower: the gap fits exactly.
        {"a gap of its height", {{0, 179, 13, 13}, {8, 141, 112, 19}}, 160},
        {"a gap one pixel short", {{0, 179, 13, 13}, {8, 142, 112, 19}}, 142 - AchievementToast::HEIGHT},
        {"no room anywhere", {{0, 0, 128, 192}}, top},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AchievementToast::RestY(c.buttons, LEFT, H), c.y) << c.what;
}

TEST(AchievementToast, KeepsClearOfAnOpenPopupOrWaitsForIt) {
    constexpr float H = 192, LEFT = 4;
    const std::vector<engine::Rect> topBar{{0, 179, 13, 13}, {114, 179, 13, 13}};
    // A hard day's win popup risen to the top: the banner goes under it.
    EXPECT_EQ(AchievementToast::FreeY(topBar, {{2, 92, 123, 98}}, LEFT, H), 92 - AchievementToast::HEIGHT);
    // A panel as tall as the canvas leaves no place: the banner waits.
    EXPECT_FALSE(AchievementToast::FreeY(topBar, {{2, 0, 123, 192}}, LEFT, H));
    // Buttons everywhere and no popup: no clear place, and the banner stands at the top.
    EXPECT_EQ(AchievementToast::FreeY({{0, 0, 128, 192}}, {}, LEFT, H), std::nullopt);
    EXPECT_EQ(AchievementToast::RestY({{0, 0, 128, 192}}, LEFT, H), H - AchievementToast::HEIGHT - 1);
}

} // namespace

#pragma once

#include <cstdint>
#include <string>

struct kvAchievement;
class kvUILayoutableNode;
class SaveData;

// What an achievement of the statistics' page says when tapped (or pressed with Enter): its
// name, its goal, and the day it was earned, or that it is still to earn.
struct AchievementDetail {
    static constexpr float WIDTH = 110;
    static constexpr float GAP = 3;

    // "Earned on 26 Dec 2026"; "Earned" for one earned before the days were kept; "Not earned
    // yet" for a locked one.
    static std::string EarnedText(const kvAchievement& achievement, const SaveData& save);
    static kvUILayoutableNode* CreateNode(const kvAchievement& achievement, const SaveData& save);
    static void Show(const kvAchievement& achievement);
};
